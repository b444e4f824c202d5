#pragma once
// The fonts the game draws with, found the standard way (fontconfig) rather than by a fixed path.
#include <string>

namespace lx::render {

/// The file of the text font: DejaVu Sans Bold, or the bold sans font the system offers in its
/// place; empty when the system has no font at all.
std::string textFontFile();

/// The colour emoji font's file; empty when the system has no colour emoji font.
std::string emojiFontFile();

/// Empty when the text font opens; otherwise one line saying what is missing.
std::string textFontProblem();

} // namespace lx::render
