// "lexirun author": creates or updates a level template from a word, a question, a picture,
// a field size and spacing, a difficulty and a list of runners.
#include "app/Cli.h"
#include "app/Commands.h"
#include "app/Seed.h"
#include "platform/content/Content.h"
#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/text/Unicode.h"
#include "puzzle/LevelAuthoring.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

namespace au = Code::Authoring;

// "player", "enemy=templates/EnemyRunner", "enemy:1.05:needed" (name[=template][:pace][:style]).
au::RunnerPlan parseRunner(const std::string& s, const std::string& defaultTemplate) {
    // Example: "enemy:1.05:needed" is cut at the first colon into the head "enemy" and the rest
    // "1.05:needed"; the loop then takes "1.05" as the pace and "needed" as the style. The pieces
    // are told apart by what they look like, not by position, so the order of pace and style does
    // not matter and a later piece of the same kind replaces an earlier one.
    au::RunnerPlan r;
    std::string head = s;
    auto colon = s.find(':');
    if (colon != std::string::npos) {
        head = s.substr(0, colon);
        std::string rest = s.substr(colon + 1);
        while (!rest.empty()) {
            auto next = rest.find(':');
            std::string part = rest.substr(0, next);
            // Without a further colon the rest becomes empty, which ends the loop; a trailing
            // colon, as in "enemy:", therefore adds nothing.
            rest = next == std::string::npos ? "" : rest.substr(next + 1);
            char* end = nullptr;
            // strtof leaves `end` at the first character it could not use, so a piece counts as a
            // pace when it is a number right to its end. "1.05" is a pace, while "1.05x" and
            // "needed" become styles. Zero and negative paces are all stored as -1.
            float pace = std::strtof(part.c_str(), &end);
            if (!part.empty() && end && *end == '\0')
                r.speedFactor = pace > 0 ? pace : -1;
            else
                r.style = part;
        }
    }
    // The equals sign is looked for in the head alone, after the colon cut, so a template path
    // cannot itself contain a colon. Without one, find gives npos and substr(0, npos) keeps the
    // whole head as the name.
    auto eq = head.find('=');
    r.name = head.substr(0, eq);
    r.templatePath = eq == std::string::npos ? defaultTemplate : head.substr(eq + 1);
    return r;
}

// The filler letters' seed of one level: the tool's seed mixed with the level's name, so levels
// authored with one seed still get fields of their own.
std::uint64_t levelSeed(std::uint64_t seed, const std::string& name) {
    // Hashes the name byte by byte, xor first and then multiply, in the manner of FNV-1a. Reading
    // the bytes as unsigned char keeps the result the same where plain char is signed, and the
    // 64-bit overflow simply wraps. Changing any constant here changes the seed of every level, so
    // authoring a level again would give other fillers.
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ULL;
    // The splitmix64 finishing steps spread each input bit over the whole result, so neighbouring
    // seeds such as 1 and 2 do not give neighbouring generator seeds.
    std::uint64_t z = seed + h + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The level document already at `file`; refused when the file is anything but a level.
lx::Json existingLevel(const std::filesystem::path& file) {
    const std::string keep = "; it is left alone (remove it first to write a level there)";
    lx::FileRead r = lx::readFileLimited(file, lx::limits::kContentFileBytes);
    if (!r.ok())
        throw au::AuthoringError(file.string() + ": " + r.problem(lx::limits::kContentFileBytes) + keep);
    // Levels are a few levels deep: a deeper file is not one, and would only cost stack to read.
    bool tooDeep = false;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value. Once
    // the depth passes 512 the callback rejects everything that follows, and the flag is tested
    // along with the result so that a partly dropped document is not taken for a level.
    lx::Json doc = lx::Json::parse(
        r.data,
        [&](int depth, lx::Json::parse_event_t, lx::Json&) {
            if (depth > 512) tooDeep = true;
            return !tooDeep;
        },
        false);
    if (doc.is_discarded() || tooDeep)
        throw au::AuthoringError(file.string() + " is not valid JSON, so not a level" + keep);
    if (!au::isLevel(doc)) throw au::AuthoringError(file.string() + " is not a level file" + keep);
    return doc;
}

int author(std::vector<std::string> args) {
    CLI::App cli{"Creates or updates a level template", "lexirun author"};
    std::string out, content, word, question, picture;
    std::vector<int> size;
    std::vector<float> spacing;
    int difficulty = 0, randomLetters = 0;
    float slotSpacing = 0;
    std::vector<std::string> runners;
    std::string runnerTemplate;
    std::uint64_t seed = 1;
    bool fresh = false;
    cli.add_option("-o,--out", out, "level content name, e.g. LevelPrefabs/Level1")->required();
    cli.add_option("--content", content, "content root (default: the game's assets)")
        ->check(CLI::ExistingDirectory);
    // The option pointers are kept because an option converts to true when it was given on the
    // command line. That tells "not given" apart from a value that happens to equal the variable's
    // initial one, which an update depends on.
    auto* oWord = cli.add_option("-w,--word", word, "the answer word (letters only)");
    auto* oQuestion = cli.add_option("-q,--question", question, "the question shown while playing");
    std::string language;
    auto* oLanguage = cli.add_option(
        "-l,--language", language,
        "the word's language, e.g. en or tr: it decides the capitals (in Turkish, i has a dotted one); "
        "default en");
    auto* oPicture =
        cli.add_option("-p,--picture", picture, "PNG inside the content root, or emoji:<character>");
    // expected(2) makes any other number of values a parse error, so size[0] and size[1] exist
    // whenever the option was given; the same holds for the spacing.
    auto* oSize = cli.add_option("--size", size, "field columns and rows, e.g. --size 5 6")->expected(2);
    auto* oSpacing =
        cli.add_option("--spacing", spacing, "world units between cubes along X and Z")->expected(2);
    auto* oDifficulty = cli.add_option(
        "-d,--difficulty", difficulty,
        "pool size factor, at least 1: the pool holds word letters x d, the word once and the rest fillers");
    std::string shape;
    int decoys = 0;
    auto* oShape = cli.add_option("--shape", shape, "field shape: rect, holes, patches or lanes");
    auto* oDecoys = cli.add_option("--decoys", decoys, "filler letters that look like the word's letters");
    auto* oRandom =
        cli.add_option("--random-letters", randomLetters, "extra random letters appended to the pool");
    auto* oSlot = cli.add_option("--slot-spacing", slotSpacing, "world units between the slots of a board");
    cli.add_option("-r,--runner", runners,
                   "runner name[=template][:pace][:style], e.g. enemy:1.05:needed (style random, needed or "
                   "hunter); once per runner");
    cli.add_option(
        "--runner-template", runnerTemplate,
        "template of runners given without one (default: the player's for the first, the rivals' after)");
    cli.add_option("--seed", seed, "seed of the filler letters")->check(app::seedCheck());
    cli.add_flag("--new", fresh, "ignore an existing file instead of updating it");
    // A status comes back for --help (0) as well as for a bad argument (2); an empty result means
    // the command should go on.
    if (auto status = app::parseCommandLine(cli, args, "lexirun author")) return *status;

    try {
        // The root is switched before the level's path is worked out and before any level is read
        // or written.
        if (!content.empty()) lx::Content::get().setRoot(std::filesystem::absolute(content));
        std::filesystem::path file = au::levelFile(out);
        // The stem drops folder and extension, so out names ending in the same level name share a
        // seed. Seeding has to come before buildLevel for a repeated command to repeat its
        // fillers.
        lx::random::seed(levelSeed(seed, file.stem().string()));

        au::LevelPlan plan;
        // Whatever is there already must be a level, with --new too: nothing else is ever replaced.
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // something there and goes through existingLevel instead of being written over.
        const bool there = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
        bool updating = false;
        if (there) {
            // With --new the old document is still read and checked, then dropped, and the plan
            // keeps its defaults.
            lx::Json old = existingLevel(file);
            updating = !fresh;
            if (updating) {
                try {
                    plan = au::readLevel(old);
                } catch (const au::AuthoringError& e) {
                    throw au::AuthoringError(file.string() + ": " + e.what() +
                                             "; fix the file, or use --new to write the level afresh");
                }
            }
        }
        // The name follows the file even on an update, whatever the old document said. The options
        // below then replace just the fields given, so an update with --difficulty 3 alone keeps
        // the old word, question and size.
        plan.name = file.stem().string();
        if (*oWord) plan.word = word;
        if (*oQuestion) plan.question = question;
        if (*oLanguage) plan.language = language;
        if (*oPicture) plan.picture = picture;
        if (*oSize) plan.size = {size[0], size[1]};
        if (*oSpacing) plan.spacing = {spacing[0], spacing[1]};
        if (*oDifficulty) plan.difficulty = difficulty;
        if (*oRandom) plan.randomLetters = randomLetters;
        if (*oSlot) plan.slotSpacing = slotSpacing;
        // A player cannot guess an accent: the question says which accented letters the word has.
        if ((*oWord || *oQuestion) && !plan.word.empty()) {
            std::string accented;
            // The language must already be in the plan here, since it decides the capitals. For
            // "café" the walk over "CAFÉ" finds one letter longer than a byte in UTF-8, É, and the
            // question gains " (with É)".
            const std::string upper = lx::text::toUpper(lx::text::composed(plan.word), plan.language);
            for (size_t k = 0; k < upper.size();) {
                const size_t at = k;
                // Moves k past one whole character; the loop header has no step of its own.
                lx::text::next(upper, k);
                std::string letter = upper.substr(at, k - at);
                // A letter that occurs twice is listed once: "ÉTÉ" gives just "É".
                if (letter.size() > 1 && accented.find(letter) == std::string::npos)
                    accented += (accented.empty() ? "" : ", ") + letter;
            }
            const std::string note = " (with " + accented + ")";
            // The search for the same note keeps repeated updates from appending it again.
            if (!accented.empty() && plan.question.find(note) == std::string::npos) plan.question += note;
        }
        if (*oShape) plan.shape = shape;
        if (*oDecoys) plan.decoys = decoys;
        if (!runners.empty()) {
            // Any --runner replaces the whole list rather than adding to it, so an update has to
            // name each runner it wants to keep.
            plan.runners.clear();
            for (auto& r : runners)
                plan.runners.push_back(parseRunner(r, runnerTemplate));
        } else if (plan.runners.empty()) {
            // Reached when neither the command line nor an old level names runners: one player and
            // one enemy.
            plan.runners = {{"player", runnerTemplate}, {"enemy", runnerTemplate}};
        }

        // The document is built in full before the write, so a plan that buildLevel refuses with
        // an exception does not reach writeLevel.
        lx::Json doc = au::buildLevel(plan);
        std::filesystem::path written = au::writeLevel(out, doc);
        std::printf("%s %s: word %s, field %d x %d, %zu runner(s)\n", updating ? "updated" : "wrote",
                    written.string().c_str(), plan.word.c_str(), plan.size.x, plan.size.y,
                    plan.runners.size());
        return 0;
    } catch (const au::AuthoringError& e) {
        // Each of these three exception types ends in one line and status 2, matching a bad
        // argument; other types pass on to the caller.
        std::fprintf(stderr, "lexirun author: %s\n", e.what());
        return 2;
    } catch (const lx::ContentError& e) {
        std::fprintf(stderr, "lexirun author: %s\n", e.what());
        return 2;
    } catch (const lx::Json::exception& e) {
        std::fprintf(stderr, "lexirun author: %s\n", e.what());
        return 2;
    }
}

// Runs during static initialisation. The command map is a local static built on first use, so the
// order in which files are initialised does not matter.
const bool registered = app::registerCommand("author", author);

} // namespace
