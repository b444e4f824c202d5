#pragma once
// The words the interface shows, from the strings table (assets/data/Strings.json), so that a
// language pack is content only: the code names a text by its key and fills in its {fields}.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace Code {

/// The content name of the strings table.
inline constexpr std::string_view kStringsTable = "data/Strings";

/// The text of `key` with each "{field}" of `fields` replaced by its value (a "{" of no given
/// field stays as written). Throws lx::ContentError naming the table and the key when the table
/// or the key is missing or not text.
std::string InterfaceText(std::string_view key,
                          std::initializer_list<std::pair<std::string_view, std::string>> fields = {});

} // namespace Code
