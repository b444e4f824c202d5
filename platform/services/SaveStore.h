#pragma once
// Records under keys in one JSON file in the player's data directory.
// Writes replace the file atomically; an unreadable file is moved aside and treated as new.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace lx {

/// A key that the store does not hold was loaded.
struct MissingKeyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SaveStore {
  public:
    SaveStore() = default;
    /// Lets go of the data directory (the next game may own it).
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;
    /// The store of the process (file in dataDir()/save.json).
    static SaveStore& get();
    /// Data directory: --data-dir, else $LEXIRUN_DATA_DIR, else $XDG_DATA_HOME/lexirun, else
    /// ~/.local/share/lexirun.
    static std::filesystem::path defaultDataDir();

    /// Points the store at a directory and reads its file. One game at a time owns a data
    /// directory (an advisory lock on its lexirun.lock); a store that finds another game there
    /// keeps records for this session only and never touches the other game's files.
    void open(const std::filesystem::path& dataDir);
    /// Whether another running game owns the data directory (this one then plays without saving).
    bool otherInstance() const { return otherInstance_; }
    /// Whether this game owns the data directory; one that could not take the lock (another
    /// game, a folder or link at lexirun.lock, another user's file) writes nothing there.
    bool owner() const { return lockFd_ >= 0; }
    /// Why the data directory is not owned ("" when it is), for one line to the player.
    const std::string& lockProblem() const { return lockProblem_; }
    const std::filesystem::path& dataDir() const { return dir_; }
    std::filesystem::path file() const { return dir_ / "save.json"; }

    /// Whether a record is stored under `key`.
    bool hasKey(const std::string& key) const;
    /// Stores a record and writes the file; the record is kept for the session even if the write fails.
    void save(const std::string& key, const nlohmann::json& record);
    /// The record under `key`; MissingKeyError when there is none.
    const nlohmann::json& load(const std::string& key) const;
    /// Forgets everything in memory (tests).
    void clearMemory() { data_ = nlohmann::json::object(); }
    /// Whether the last write reached the disk.
    bool lastWriteOk() const { return lastWriteOk_; }

  private:
    void readFile();
    bool writeFile();
    void lock();
    void moveAside(const std::filesystem::path& f);
    std::filesystem::path dir_;
    nlohmann::json data_ = nlohmann::json::object();
    bool lastWriteOk_ = true;
    bool warnedUnsaved_ = false;
    int lockFd_ = -1;
    std::filesystem::path lockedDir_;
    bool otherInstance_ = false;
    std::string lockProblem_;
    std::string lastWriteProblem_;
};

} // namespace lx
