// SaveZPX from host programs onto files that are already there: the movie's
// own file under a full disk and a kill, a folder, files with their own mode,
// owner and links. What was there survives every failed save, and what a
// save replaces keeps what the user set on it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "rbtest/child_process.h"
#include "rbtest/rbhost_command.h"
#include "rbtest/run_command.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// What ffmpeg plays, following data references: every video packet and the
// decoded sound (whose packets follow the chunks a save may lay out anew).
std::string Digest(const fs::path& movie) {
    const std::string in = "ffmpeg -nostdin -v error -enable_drefs 1 -i '" + movie.string() + "' ";
    const std::string video = rbtest::CommandOutput(in + "-map 0:v -c copy -f framemd5 - | grep -v '^#'");
    const std::string sound = rbtest::CommandOutput(in + "-map 0:a -f md5 -");
    return video.empty() || sound.empty() ? std::string() : video + sound;
}

class Save : public ::testing::Test {
protected:
    void SetUp() override {
        build_ = std::getenv("RB_BUILD_DIR");
        root_ = fs::path(::testing::TempDir()) / ("qtmovies_save_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        dir_ = root_ / "movies";
        fs::create_directories(dir_);
        program_ = root_ / "save.rbs";
        // Args: the movie to open, the item to save to, and "ref", "flat" or "active".
        std::ofstream(program_) << "#plugin \"ZPXQTMoviesPlugin\"\n"
                                << "Dim m As Movie = GetFolderItem(Args(0)).OpenAsMovie\n"
                                << "Print Str(m.SaveZPX(GetFolderItem(Args(1)), Args(2) <> \"ref\", Args(2) = \"active\"))\n";
        original_ = build_ + "/test_movies/ffmpeg_small.mov";
        own_ = dir_ / "own.mov";
        fs::copy_file(original_, own_);
    }
    void TearDown() override { fs::remove_all(root_); }

    rbtest::CommandResult Run(const fs::path& from, const fs::path& to, const std::string& mode) {
        return rbtest::RunRbhost("run --plugins " + build_ + "/plugins '" + program_.string() + "' '" + from.string() +
                                 "' '" + to.string() + "' " + mode);
    }

    std::string build_;
    fs::path root_, dir_, program_, original_, own_;
};

// A reference save onto the movie's own file copies the samples that lived
// only there; a full disk (files limited below the movie's size) gives -36
// and a kill half way leaves the file as it was, with no temporary beside it.
TEST_F(Save, OntoItsOwnFileSurvivesAFullDiskAndAKill) {
    const std::string before = Bytes(own_);
    const std::string digest = Digest(own_);
    ASSERT_FALSE(digest.empty());
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed by the file size signal" : "writes refused");
        const rbtest::Verdict v = rbtest::RunInChild([&] {
            std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            const rlimit limit{rlim_t(before.size() / 2), rlim_t(before.size() / 2)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return rbtest::kCannotIsolate;
            const rbtest::CommandResult r = Run(own_, own_, "ref");
            if (killed) return r.status == 128 + SIGXFSZ && r.out.empty() ? 0 : 1;  // as the shell reports it
            return r.out == "-36\n" ? 0 : 2;
        });
        ASSERT_TRUE(v.exited());
        ASSERT_TRUE(v.isolated()) << v.why;
        EXPECT_EQ(v.status, 0) << "1: the save was not stopped, 2: the save did not report -36";
        EXPECT_EQ(Bytes(own_) == before, true) << "the original changed: " << fs::file_size(own_) << " bytes";
        EXPECT_EQ(Entries(dir_), std::set<std::string>{"own.mov"});
    }
    ASSERT_EQ(Run(own_, own_, "ref").out, "0\n");
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"own.mov"});
    EXPECT_EQ(Digest(own_), digest) << "the saved file no longer plays what it played";
    const fs::path flat = root_ / "flat.mov";
    EXPECT_EQ(Run(own_, flat, "flat").out, "0\n") << "the samples the saved movie refers to cannot be read";
    EXPECT_EQ(Digest(flat), digest);
}

// A folder is never replaced by a movie, empty or not, by either kind of save.
TEST_F(Save, IntoAFolderIsRefused) {
    const fs::path folder = dir_ / "folder";
    for (const char* mode : {"ref", "flat", "active"}) {
        SCOPED_TRACE(mode);
        fs::create_directory(folder);
        EXPECT_EQ(Run(own_, folder, mode).out, "-1302\n");
        EXPECT_TRUE(fs::is_directory(folder));
        fs::remove(folder);
    }
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"own.mov"});
}

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A replaced file keeps its mode; a new one gets what the umask leaves.
TEST_F(Save, KeepsTheModeOfTheReplacedFileAndHonoursTheUmask) {
    for (const char* mode : {"ref", "flat"}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "private.mov";
        std::ofstream(target) << "old";
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        EXPECT_EQ(Run(own_, target, mode).out, "0\n");
        EXPECT_EQ(ModeOf(target), mode_t(0600));
        EXPECT_GT(fs::file_size(target), 3u);

        const fs::path fresh = dir_ / "fresh.mov";
        const rbtest::Verdict v = rbtest::RunInChild([&] {
            ::umask(027);
            return Run(own_, fresh, mode).out == "0\n" ? 0 : 1;
        });
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(ModeOf(fresh), mode_t(0640));
        fs::remove(target);
        fs::remove(fresh);
    }
}

TEST_F(Save, KeepsTheOwnerOfTheReplacedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    const fs::path target = dir_ / "theirs.mov";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    EXPECT_EQ(Run(own_, target, "flat").out, "0\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
}

// A symbolic link stays a link and its target gets the movie (also through a
// relative link, and a dangling one makes its target). A hard link is split:
// the saved name gets the new file, the other name keeps the old one whole.
TEST_F(Save, WritesThroughSymbolicLinksAndSplitsHardLinks) {
    const std::string digest = Digest(own_);
    for (const char* mode : {"ref", "flat"}) {
        SCOPED_TRACE(mode);
        fs::create_directory(dir_ / "sub");
        const fs::path target = dir_ / "sub" / "target.mov", link = dir_ / "link.mov";
        std::ofstream(target) << "old";
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        fs::create_symlink("sub/target.mov", link);
        EXPECT_EQ(Run(own_, link, mode).out, "0\n");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), fs::path("sub/target.mov"));
        EXPECT_EQ(ModeOf(target), mode_t(0640));
        EXPECT_EQ(Digest(target), digest);
        EXPECT_EQ(Entries(dir_ / "sub"), std::set<std::string>{"target.mov"});

        fs::remove(target);
        EXPECT_EQ(Run(own_, link, mode).out, "0\n") << "a dangling link";
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Digest(target), digest);

        const fs::path other = dir_ / "other.mov";
        fs::create_hard_link(target, other);
        const std::string kept = Bytes(other);
        EXPECT_EQ(Run(own_, target, mode).out, "0\n");
        EXPECT_EQ(Bytes(other), kept);
        EXPECT_EQ(Digest(target), digest);
        fs::remove_all(dir_ / "sub");
        fs::remove(link);
        fs::remove(other);
    }
}

}  // namespace
