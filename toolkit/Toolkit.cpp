// The toolkit library's anchor translation unit: every toolkit module lives in its own folder.
namespace EngineExtensions {
const char* ToolkitName() { return "EngineExtensions"; }
}  // namespace EngineExtensions
