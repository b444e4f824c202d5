/*
 * Stores tagged values under unique text keys; a taken key on adding or an absent one on reading
 * throws.
 */
#include "flow/DataContainer.h"

#include <nlohmann/json.hpp>

namespace Orvix {

DataContainer& DataContainer::AddValue(std::string key, Value data) {
    // try_emplace leaves the stored value untouched when the key is taken, so a failed add changes
    // nothing.
    auto [it, inserted] = datas.try_emplace(std::move(key), std::move(data));
    if (!inserted)
        throw DuplicateKeyError("an item with the key \"" + it->first + "\" has already been added");
    return *this;
}

const DataContainer::Value& DataContainer::Get(std::string_view key) const {
    auto it = datas.find(key);
    if (it == datas.end()) throw KeyNotFoundError("the key \"" + std::string(key) + "\" was not present");
    return it->second;
}

std::string DataContainer::ToString() const {
    nlohmann::json a = nlohmann::json::array();
    for (auto& [k, v] : datas)
        std::visit([&](const auto& x) { a.push_back(x); }, v);
    return a.dump();
}

const char* DataContainer::TypeName(const Value& v) {
    // Must keep the order of the alternatives in Value, since index() selects the name.
    static const char* names[] = {"boolean", "32-bit integer", "64-bit integer", "float", "double", "text"};
    return names[v.index()];
}

} // namespace Orvix
