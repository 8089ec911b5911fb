// Resource ids shared by pelmora.rc and the code.
#pragma once
#define IDI_PELMORA 1
#define IDR_CUE_CLICK 101   // a toolbar button was clicked
#define IDR_CUE_EXPAND 102  // the bar expanded under the pointer
#define IDR_CUE_TRAY 103    // the bar went to the tray or came back
