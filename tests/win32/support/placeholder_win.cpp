// Keeps the support library non-empty when no shared helper is needed yet.
namespace pelmora::test {
int SupportLibraryAnchor() { return 0; }
}  // namespace pelmora::test
