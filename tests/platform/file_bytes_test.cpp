/*
 * Tests reading and writing whole files through ReadFileBytes and WriteFileBytes, each test in a
 * fresh temporary folder that the fixture makes the working directory, so relative names resolve
 * inside it. A read goes through a callback that is given the file's length and returns storage
 * for it. The tests check that a read yields the whole file or nothing, and that flock locks held
 * on a separate descriptor block reads or writes. Writes must replace the file whole, leave no
 * stray names in the folder, keep the old content when they fail part-way, and clear leftover
 * temporary files of processes that have ended.
 */
#include "platform/file_bytes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/whole_file.h"

namespace qrlogo::platform {
namespace {

namespace fs = std::filesystem;

// Views the characters of text as bytes without copying, so the span is valid only while the
// string it came from lives.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What ReadFileBytes gives, read into a string; the storage is made for the length it asks.
std::string ReadAsString(std::string_view path) {
    std::string text;
    // ReadFileBytes calls the lambda with the file's length and reads into the span it returns;
    // its result is the count of bytes read.
    const std::size_t count = ReadFileBytes(path, [&text](std::size_t length) {
        text.resize(length);
        return std::span(reinterpret_cast<std::uint8_t*>(text.data()), length);
    });
    // Cuts the string back to what was actually read, so a read that sized the storage but then
    // reported 0 gives an empty string, not a string of NULs.
    text.resize(count);
    return text;
}

// A fresh folder per test, made the current directory so relative names land in it.
class FileBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable
        // buffer that ends in exactly six X's.
        std::string pattern = (fs::temp_directory_path() / "qrlogo-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The previous directory is saved before entering the folder so TearDown can go back to
        // it; otherwise later tests would run inside a directory that has been removed.
        m_previous = fs::current_path();
        fs::current_path(m_folder);
    }
    void TearDown() override {
        fs::current_path(m_previous);
        std::error_code ignored;
        // Restores owner rights on the folder before removing it; both calls report into ignored,
        // so cleanup cannot throw or fail a test.
        fs::permissions(m_folder, fs::perms::owner_all, ignored);
        fs::remove_all(m_folder, ignored);
    }

    std::string PathOf(std::string_view name) const { return (m_folder / name).string(); }

    void Put(std::string_view name, std::string_view content) const {
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is complete before the next line runs.
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }

    std::string Content(std::string_view name) const {
        return test::ReadWholeFile<std::string>(PathOf(name));
    }

    // Lists only the folder's direct entries, hidden ones included, so tests can assert that no
    // temporary or stray file was left behind.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path m_folder;
    fs::path m_previous;
};

// Holds a lock on a file through a descriptor of its own, as another program would.
class ForeignLock {
public:
    // Opens a descriptor of its own, so the lock belongs to an open file description apart from
    // any that the code under test makes; flock locks on separate descriptions conflict even
    // within one process.
    ForeignLock(const std::string& path, int operation) : m_fd(open(path.c_str(), O_RDONLY)) {
        EXPECT_GE(m_fd, 0);
        // LOCK_NB makes a conflicting lock fail at once instead of blocking the test.
        EXPECT_EQ(flock(m_fd, operation | LOCK_NB), 0);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    // Closing the descriptor releases the lock, so the lock lasts exactly as long as the scope
    // that holds the object.
    ~ForeignLock() { close(m_fd); }

private:
    int m_fd;
};

TEST_F(FileBytesTest, ReadGivesTheWholeFileOrNothing) {
    // An explicit length of 11 keeps the embedded NUL and the bytes after it in the content: 6
    // letters, then NUL, 0x01, 0xFF, CR and LF.
    const std::string binary("GIF89a\0\x01\xFF\r\n", 11);
    Put("picture.gif", binary);
    Put("empty.bin", "");
    fs::create_directory(PathOf("folder"));
    struct Case {
        const char* name;
        std::string path;
        std::string expected;
    };
    // The NUL case passes 16 bytes, an 11-character name followed by a NUL and "junk", and the
    // name must end at the NUL. An empty path, a missing file, an empty file and a folder all read
    // as empty.
    const Case cases[] = {
        {"empty path", "", ""},
        {"relative name", "picture.gif", binary},
        {"absolute path", PathOf("picture.gif"), binary},
        {"the name ends at a NUL", std::string("picture.gif\0junk", 16), binary},
        {"missing file", "missing.gif", ""},
        {"empty file", "empty.bin", ""},
        {"a folder", "folder", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAsString(c.path), c.expected) << "case: " << c.name;
    }
    // The callback returns an empty span, so although the file has 11 bytes nothing is read and
    // the count is 0.
    const std::size_t count =
        ReadFileBytes("picture.gif", [](std::size_t) { return std::span<std::uint8_t>(); });
    EXPECT_EQ(count, 0u) << "no storage for the file";
}

TEST(FileLength, OnlyLengthsThatFitAPositive32BitCountAreRead) {
    struct Case {
        const char* name;
        std::int64_t length;
        bool read;
    };
    // Only 1 through 2147483647 are accepted. 4294967297 is 2^32 + 1, whose low 32 bits are 1, so
    // this case catches a length cut to 32 bits before it is checked.
    const Case cases[] = {
        {"negative", -1, false},
        {"empty", 0, false},
        {"one byte", 1, true},
        {"2 GiB - 2", 2147483646, true},
        {"2 GiB - 1, the largest 32-bit count", 2147483647, true},
        {"2 GiB", 2147483648, false},
        {"4 GiB + 1, whose low 32 bits look small", 4294967297, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsReadableFileLength(c.length), c.read) << "case: " << c.name;
    }
}

TEST_F(FileBytesTest, ReadIsRefusedWhileAWriterHoldsTheFile) {
    Put("logo.bmp", "BM...");
    {
        // An exclusive lock held elsewhere makes the read give nothing. A shared lock held
        // elsewhere does not, and once both locks are released the read works again.
        const ForeignLock writer(PathOf("logo.bmp"), LOCK_EX);
        EXPECT_EQ(ReadAsString("logo.bmp"), "");
    }
    {
        const ForeignLock reader(PathOf("logo.bmp"), LOCK_SH);
        EXPECT_EQ(ReadAsString("logo.bmp"), "BM...");
    }
    EXPECT_EQ(ReadAsString("logo.bmp"), "BM...");
}

TEST_F(FileBytesTest, WriteCreatesOrReplacesTheWholeFile) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        std::string expected;
    };
    const Case cases[] = {
        {"one part", {"BM header and rows"}, "BM header and rows"},
        {"parts in order, empty ones skipped", {"ab", "", "cd", ""}, "abcd"},
        {"shorter content leaves nothing of the old", {"x"}, "x"},
        {"no bytes at all still makes the file", {"", ""}, ""},
    };
    // All cases write the same file in order, so each one replaces the previous case's result; the
    // third writes 1 byte over the 4 bytes the second left.
    Put("out.jpg", "old content that is longer");
    for (const Case& c : cases) {
        std::vector<std::span<const std::uint8_t>> spans;
        for (const auto& part : c.parts) spans.push_back(Bytes(part));
        // WriteFileBytes takes its parts as a braced list, so a call is spelled out for each part
        // count the cases use: one, two or four.
        const bool written =
            c.parts.size() == 1 ? WriteFileBytes("out.jpg", {spans[0]})
            : c.parts.size() == 2
                ? WriteFileBytes("out.jpg", {spans[0], spans[1]})
                : WriteFileBytes("out.jpg", {spans[0], spans[1], spans[2], spans[3]});
        EXPECT_TRUE(written) << "case: " << c.name;
        EXPECT_EQ(Content("out.jpg"), c.expected) << "case: " << c.name;
        // Only the target may remain, so any temporary file used on the way must be gone after a
        // successful write.
        EXPECT_EQ(Names(), std::set<std::string>{"out.jpg"}) << "case: " << c.name;
    }
    // An empty list of parts, given with an absolute path, still creates the file.
    EXPECT_TRUE(WriteFileBytes(PathOf("absolute.jpg"), {}));
    EXPECT_TRUE(fs::exists(PathOf("absolute.jpg")));
}

TEST_F(FileBytesTest, CodePageNameAppearsInUtf8OnDisk) {
    // 中文2013年.jpg in GBK bytes.
    const std::string gbkName =
        "\xD6\xD0\xCE\xC4"
        "2013\xC4\xEA.jpg";
    // The name is given as GBK bytes; the directory entry must hold its UTF-8 form, and reading by
    // the same GBK name must find the file.
    ASSERT_TRUE(WriteFileBytes(gbkName, {Bytes("BM")}));
    EXPECT_EQ(Names(), std::set<std::string>{"中文2013年.jpg"});
    EXPECT_EQ(ReadAsString(gbkName), "BM");
}

TEST_F(FileBytesTest, FailedWriteLeavesEverythingAsItWas) {
    Put("kept.jpg", "old");
    fs::create_directory(PathOf("folder"));
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"empty name", ""},
        {"name in a missing folder", "no-such-folder/new.jpg"},
        {"name of a folder", "folder"},
    };
    for (const Case& c : cases) {
        // Each failed write must leave no temporary file beside the target and nothing inside the
        // folder that was named as a target.
        EXPECT_FALSE(WriteFileBytes(c.target, {Bytes("new")})) << "case: " << c.name;
        EXPECT_EQ(Names(), (std::set<std::string>{"folder", "kept.jpg"})) << "case: " << c.name;
        EXPECT_TRUE(fs::is_empty(PathOf("folder"))) << "case: " << c.name;
    }
    {
        // While another descriptor holds a shared lock, the write is refused and the old content
        // stays.
        const ForeignLock reader(PathOf("kept.jpg"), LOCK_SH);
        EXPECT_FALSE(WriteFileBytes("kept.jpg", {Bytes("new")})) << "case: file held by a reader";
    }
    EXPECT_EQ(Content("kept.jpg"), "old");
    EXPECT_EQ(Names(), (std::set<std::string>{"folder", "kept.jpg"}));
}

// A file size limit makes the second write fail part-way, as a full disk would.
TEST_F(FileBytesTest, WriteThatBreaksOffKeepsTheOldFile) {
    Put("kept.jpg", "old");
    const std::string part(3000, 'p');
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write fail with an error instead.
    const auto previousSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // With a 4000-byte limit, the first 3000-byte part fits and the second stops after 1000 bytes,
    // so the write fails after partial output.
    small.rlim_cur = 4000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileBytes("kept.jpg", {Bytes(part), Bytes(part)});
    // The limit and the signal action are restored right after the write and before any check, so
    // nothing else runs under the small limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(written);
    EXPECT_EQ(Content("kept.jpg"), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"kept.jpg"});
}

// Root passes every permission check, so as root the checks run in a child that has given
// the folder to an ordinary user and become that user.
// A write killed before it renamed its temporary file leaves ".qrlogo-PID-N.tmp"; a later
// write removes those whose process is gone, and nothing else.
TEST_F(FileBytesTest, WriteRemovesTemporaryFilesOfProcessesThatAreGone) {
    // Forks a child that exits at once and reaps it, which gives a process id whose process has
    // ended.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string ours = std::to_string(getpid()), dead = std::to_string(gone);
    // The dead id appears here only in names that differ from the .qrlogo-PID-N.tmp form: no N, a
    // non-numeric N, text before the dot, or text after .tmp.
    const std::set<std::string> kept = {
        ".qrlogo-" + ours + "-7.tmp",  // a write of this process
        ".qrlogo-1-0.tmp",             // a process that exists, whatever it is
        ".qrlogo-" + dead + ".tmp",    // not the name a write gives
        ".qrlogo-" + dead + "-x.tmp",
        "a.qrlogo-" + dead + "-1.tmp",
        ".qrlogo-" + dead + "-1.tmp.jpg",
    };
    for (const std::string& name : kept) Put(name, "kept");
    // Two files in the exact form with the dead id must be removed, while a directory with such a
    // name must be left alone.
    Put(".qrlogo-" + dead + "-0.tmp", "left by a killed write");
    Put(".qrlogo-" + dead + "-12.tmp", "left by a killed write");
    fs::create_directory(PathOf(".qrlogo-" + dead + "-3.tmp"));

    ASSERT_TRUE(WriteFileBytes("picture.jpg", {Bytes("BM")}));
    std::set<std::string> expected = kept;
    expected.insert({"picture.jpg", ".qrlogo-" + dead + "-3.tmp"});
    EXPECT_EQ(Names(), expected) << "a folder of that name is left alone";
}

TEST_F(FileBytesTest, WriteRespectsPermissions) {
    Put("read-only.jpg", "old");
    fs::create_directory(PathOf("locked"));
    // Permissions are set inside the lambda, so the checks are the same in this process and in the
    // child after chown. It succeeds only if both writes are refused and neither changes what is
    // on disk.
    const auto refusesBoth = [&] {
        fs::permissions(PathOf("read-only.jpg"), fs::perms::owner_read);
        fs::permissions(PathOf("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        return !WriteFileBytes("read-only.jpg", {Bytes("new")}) &&
               Content("read-only.jpg") == "old" &&
               !WriteFileBytes("locked/new.jpg", {Bytes("new")}) &&
               !fs::exists(PathOf("locked/new.jpg"));
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(refusesBoth());
        return;
    }
    // The child exits 0 when both writes were refused, 1 when one was not, and 2 when it
    // could not become the ordinary user (a user namespace without that user).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The folder and both targets are handed to kNobody before the child becomes that user, so
        // the refusals come from the owner mode bits alone.
        constexpr uid_t kNobody = 65534;
        for (const std::string& name :
             {m_folder.string(), PathOf("read-only.jpg"), PathOf("locked")}) {
            if (chown(name.c_str(), kNobody, kNobody) != 0) _exit(2);
        }
        // The group is set before the user, because after setuid to an ordinary user the process
        // may no longer change its group.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        _exit(refusesBoth() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a write went through a permission that forbids it";
}

}  // namespace
}  // namespace qrlogo::platform
