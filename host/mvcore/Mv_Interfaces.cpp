// Process-wide ids for value types that have no fixed interface id.
#include "Mv_Interfaces.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct TypeIds {
    std::mutex mutex;
    std::map<std::string, int> ids;
    int next = Mv_FirstRegisteredInterfaceId;
};

TypeIds& typeIds() {
    static TypeIds* ids = new TypeIds; // never destroyed: used from static destructors too
    return *ids;
}

} // namespace

int Mv_Interfaces::registeredInterfaceId(const char* typeName) {
    if (!typeName || !*typeName)
        return 0;
    TypeIds& registry = typeIds();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.ids.find(typeName);
    if (found != registry.ids.end())
        return found->second;
    const int id = registry.next++;
    registry.ids.emplace(typeName, id);
    return id;
}
