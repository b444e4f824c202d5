#pragma once
// What every command shares on its command line: one line on standard error and exit status 2 for
// a bad argument, and number checks whose messages stay short (CLI11's own print the whole range of
// a double, and check the range before they check that the text is a number at all).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Parses `args` (the arguments after the command's name, in order). Returns 0 after printing help
/// for --help, 2 after printing "<prog>: <problem>" on one line of standard error, nothing when the
/// line is good.
inline std::optional<int> parseCommandLine(CLI::App& cli, const std::vector<std::string>& args,
                                           const std::string& prog) {
    try {
        std::vector<std::string> rev(args.rbegin(), args.rend());
        cli.parse(rev);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string line = e.what();
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::fprintf(stderr, "%s: %s\n", prog.c_str(), line.c_str());
        return 2;
    }
    return std::nullopt;
}

/// A whole number from `lo` to `hi`, written in decimal digits (a leading minus for negatives).
inline CLI::Validator wholeNumber(long long lo, long long hi) {
    std::string want = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, want](std::string& text) {
            std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
            bool digits = text.size() > i && text.size() - i <= 18;
            for (std::size_t k = i; digits && k < text.size(); ++k)
                digits = text[k] >= '0' && text[k] <= '9';
            if (!digits) return want + ", not \"" + text + "\"";
            long long v = std::stoll(text);
            if (v < lo || v > hi) return want + ", not " + text;
            return std::string();
        },
        "INT");
}

/// A finite decimal number from `lo` to `hi`.
inline CLI::Validator decimalNumber(double lo, double hi) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "a number from %g to %g", lo, hi);
    std::string want = buf;
    return CLI::Validator(
        [lo, hi, want](std::string& text) {
            double v = 0;
            std::size_t used = 0;
            try {
                v = std::stod(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size() || !(v >= lo && v <= hi))
                return want + ", not \"" + text + "\"";
            return std::string();
        },
        "NUMBER");
}

/// The level a game starts at with --level: 1 is the first, as the menu counts.
inline CLI::Option* addLevelOption(CLI::App& cli, int& level) {
    return cli
        .add_option("--level", level, "start at level N (1 is the first); it becomes the saved progress")
        ->check(wholeNumber(1, 2147483647));
}

/// The largest count a command takes (frames, rounds, workers...).
inline constexpr long long kMaxCount = 2147483647;

/// Window sizes and volume, checked alike by the game's command line and the window's own.
inline constexpr long long kMinWindowSide = 100, kMaxWindowSide = 8192;

} // namespace app
