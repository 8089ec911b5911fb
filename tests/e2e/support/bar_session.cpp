// placeholder until the end-to-end harness lands
namespace pelmora::e2e { int Anchor() { return 0; } }
