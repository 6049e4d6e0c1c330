#include "video/DartSoundCache.h"

#include "score/FileReplace.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr const char* kHeader = "vorlat-dart-sounds 1";
// Hours of a noisy hall make a few hundred kB; anything far larger is no file of ours.
constexpr std::streamsize kMostBytes = 64 << 20;

// What identifies the footage: its full path with links resolved, its size and its
// modification time to the nanosecond.
struct FootageKey {
    std::string path;
    int64_t size = 0;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};

std::optional<FootageKey> KeyOf(const std::string& footagePath) {
    char* resolved = ::realpath(footagePath.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    FootageKey key;
    key.path = resolved;
    std::free(resolved);
    struct stat status {};
    // A name with a line break cannot be written on the key's line.
    if (::stat(key.path.c_str(), &status) != 0 || key.path.find('\n') != std::string::npos) {
        return std::nullopt;
    }
    key.size = status.st_size;
    key.seconds = status.st_mtim.tv_sec;
    key.nanoseconds = status.st_mtim.tv_nsec;
    return key;
}

// The cache file of a footage: 64-bit FNV-1a of its full path, which the file holds too.
std::string CacheFile(const std::string& folder, const std::string& path) {
    uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : path) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIx64 ".txt", hash);
    return folder + "/sounds/" + name;
}

std::string KeyLines(const FootageKey& key, const std::string& signature) {
    std::ostringstream text;
    text << kHeader << '\n'
         << "analysis " << signature << '\n'
         << "path " << key.path << '\n'
         << "file " << key.size << ' ' << key.seconds << ' ' << key.nanoseconds << '\n';
    return text.str();
}

} // namespace

std::optional<CachedSounds> ReadDartSoundCache(const std::string& folder,
                                               const std::string& footagePath,
                                               const std::string& signature) {
    const std::optional<FootageKey> key = KeyOf(footagePath);
    if (!key) {
        return std::nullopt;
    }
    std::ifstream in(CacheFile(folder, key->path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(kMostBytes) + 1, '\0');
    in.read(text.data(), kMostBytes + 1);
    if (in.gcount() > kMostBytes) {
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    const std::string expected = KeyLines(*key, signature);
    if (text.compare(0, expected.size(), expected) != 0) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(expected.size()));
    CachedSounds sounds;
    std::string word;
    if (!(rest >> word >> sounds.soundMs) || word != "sound") {
        return std::nullopt;
    }
    SoundOnset onset;
    while (rest >> onset.ms >> onset.strength) {
        if (!sounds.onsets.empty() && onset.ms < sounds.onsets.back().ms) {
            return std::nullopt;
        }
        sounds.onsets.push_back(onset);
    }
    if (!rest.eof()) {
        return std::nullopt;
    }
    return sounds;
}

WriteOutcome WriteDartSoundCache(const std::string& folder, const std::string& footagePath,
                                 const std::string& signature, const CachedSounds& sounds) {
    const std::optional<FootageKey> key = KeyOf(footagePath);
    if (!key) {
        return Failure(footagePath, MessageId::FileMissing);
    }
    const std::string sub = folder + "/sounds";
    std::error_code error;
    std::filesystem::create_directories(sub, error);
    if (error) {
        return Failure(sub, MessageId::FolderNotMade, {error.message()});
    }
    std::string text = KeyLines(*key, signature);
    text += "sound " + std::to_string(sounds.soundMs) + '\n';
    char line[64];
    for (const SoundOnset& onset : sounds.onsets) {
        // Nine digits give back the very float that was written.
        std::snprintf(line, sizeof line, "%" PRId64 " %.9g\n", onset.ms, double(onset.strength));
        text += line;
    }
    const std::string file = CacheFile(folder, key->path);
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? ReplaceFileContents(file, text)
                                              : CreateNewFile(file, text);
}
