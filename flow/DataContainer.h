#pragma once
// A bag of type-tagged values under text keys, handed to the subscribers of a hub event.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Orvix {

/// Add with a key the container already holds.
struct DuplicateKeyError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
/// Get with a key the container does not hold.
struct KeyNotFoundError : std::out_of_range {
    using std::out_of_range::out_of_range;
};
/// A value read as a type other than the one stored.
struct InvalidCastError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DataContainer;
/// Containers are shared: the raiser and every subscriber may keep one alive.
using DataContainerPtr = std::shared_ptr<DataContainer>;

class DataContainer {
  public:
    using Value = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string>;

    /// Key -> tagged value; ordinal, case-sensitive keys.
    std::map<std::string, Value, std::less<>> datas;

    DataContainer() = default;
    /// A new, empty, shared container.
    static DataContainerPtr Make() { return std::make_shared<DataContainer>(); }

    /// Stores `data` under `key` and returns this container so calls chain.
    /// DuplicateKeyError (container unchanged) when the key is taken.
    template <class V> DataContainer& Add(std::string key, V&& data) {
        using D = std::decay_t<V>;
        if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                      std::is_same_v<D, std::string_view>)
            return AddValue(std::move(key), Value(std::string(data)));
        else
            return AddValue(std::move(key), Value(std::forward<V>(data)));
    }
    DataContainer& AddValue(std::string key, Value data);

    /// The tagged value under `key`; KeyNotFoundError when absent.
    const Value& Get(std::string_view key) const;
    /// The value under `key` taken as T; KeyNotFoundError or InvalidCastError.
    template <class T> T Get(std::string_view key) const {
        const Value& v = Get(key);
        if (auto p = std::get_if<T>(&v)) return *p;
        throw InvalidCastError("\"" + std::string(key) + "\" holds a " + TypeName(v) +
                               ", not the type asked for");
    }
    /// Whether `key` is present.
    bool Contains(std::string_view key) const { return datas.find(key) != datas.end(); }

    /// Diagnostic text: the stored values (no keys) as a JSON array, in key order.
    std::string ToString() const;

    static const char* TypeName(const Value& v);
};

} // namespace Orvix
