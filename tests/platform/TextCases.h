#pragma once
// Texts and their upper case, by the neutral rules and in Turkish, and whether they are all
// letters: one table for the native test (which checks it against the system's Unicode library too)
// and for the web build's, so the two builds are held to the same answers.
#include <string_view>

namespace textcases {

struct Case {
    std::string_view in, upper, turkish;
    bool letters;
};

// clang-format off
inline constexpr Case kCases[] = {
    // ASCII, and i by language.
    {"fish", "FISH", "F\u0130SH", true},
    {"Kiwi 2", "KIWI 2", "K\u0130W\u0130 2", false},
    {"\u0131rmak", "IRMAK", "IRMAK", true},                      // dotless i is I everywhere
    // Latin-1 Supplement: accents, ß to SS, ÿ to Ÿ (in Latin Extended-A), µ to Greek Μ.
    {"caf\u00e9 \u00e0\u00e7\u00f1\u00f8\u00fe", "CAF\u00c9 \u00c0\u00c7\u00d1\u00d8\u00de",
     "CAF\u00c9 \u00c0\u00c7\u00d1\u00d8\u00de", false},
    {"stra\u00dfe", "STRASSE", "STRASSE", true},
    {"\u00ff\u00b5", "\u0178\u039c", "\u0178\u039c", true},
    {"\u00d7\u00f7", "\u00d7\u00f7", "\u00d7\u00f7", false},      // signs, not letters
    // Latin Extended-A: alternating pairs, ŉ to ʼN, ſ to S, ı kept apart from i.
    {"\u0105\u010d\u0119\u0142\u0144\u015b\u017a\u017c\u0151\u0171",
     "\u0104\u010c\u0118\u0141\u0143\u015a\u0179\u017b\u0150\u0170",
     "\u0104\u010c\u0118\u0141\u0143\u015a\u0179\u017b\u0150\u0170", true},
    {"\u011f\u015f\u0149\u017f", "\u011e\u015e\u02bcN" "S", "\u011e\u015e\u02bcN" "S", true},
    // Latin Extended-B: the title-case digraph ǅ to Ǆ, ǰ to J with caron.
    {"\u01c5\u01c6\u01f0", "\u01c4\u01c4J\u030c", "\u01c4\u01c4J\u030c", true},
    // Greek: accents kept, final sigma, ΐ to three characters, the iota subscript mark.
    {"\u03ba\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1", "\u039a\u0391\u039b\u0397\u039c\u0388\u03a1\u0391",
     "\u039a\u0391\u039b\u0397\u039c\u0388\u03a1\u0391", true},
    {"\u03bb\u03cc\u03b3\u03bf\u03c2", "\u039b\u038c\u0393\u039f\u03a3", "\u039b\u038c\u0393\u039f\u03a3", true},
    {"\u0390", "\u0399\u0308\u0301", "\u0399\u0308\u0301", true},
    {"\u0345", "\u0399", "\u0399", false},                     // a mark, though it capitalises
    {"\u037e", "\u037e", "\u037e", false},                        // the Greek question mark
    // Cyrillic: basic letters, ё, the extended block's pairs, the numero sign is no letter.
    {"\u043f\u0440\u0438\u0432\u0435\u0442 \u0451\u0436",
     "\u041f\u0420\u0418\u0412\u0415\u0422 \u0401\u0416", "\u041f\u0420\u0418\u0412\u0415\u0422 \u0401\u0416", false},
    {"\u0463\u0491\u04d9\u04e9\u04af", "\u0462\u0490\u04d8\u04e8\u04ae", "\u0462\u0490\u04d8\u04e8\u04ae", true},
    {"\u2116", "\u2116", "\u2116", false},
    // Beyond: ligatures expand, Armenian, Georgian keeps its case-less letters.
    {"\ufb01", "FI", "FI", true},
    {"\u0561\u0587", "\u0531\u0535\u0552", "\u0531\u0535\u0552", true},
    {"\u10d0", "\u1c90", "\u1c90", true},
    // Marks and bad bytes: a lone combining accent is no letter, nor is a bad byte.
    {"e\u0301", "E\u0301", "E\u0301", false},
    {"a\xff" "b", "A\ufffd" "B", "A\ufffd" "B", false},
    {"", "", "", true},
};
// clang-format on

} // namespace textcases
