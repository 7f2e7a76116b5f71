// SPDX-FileCopyrightText: 2026 The pagetop authors
// SPDX-License-Identifier: MIT
// pagetop-file: writes into OUTPUT the header page of MERGED, the bytes that
// `pagetop <size of MERGED>` prints, so that a build rule is one command.
#define _FILE_OFFSET_BITS 64 // 64-bit sizes on 32-bit Linux and Windows too
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

#define USAGE "Usage: pagetop-file [--if-changed] [--verbose] [--] <merged_file> <output>\n"
const char help[] =
    USAGE "Writes into <output> the header page of <merged_file>, as pagetop prints it\n"
          "for its size. The page is written anew at every run, so that it is newer\n"
          "than what it is made from; with --if-changed, a right page is kept as it is.\n"
          "With --verbose, it says on standard output when it writes the page.\n";

constexpr std::size_t line_size = 11; // "0x", eight hex digits, "\n"
constexpr std::size_t page_size = 512 * line_size;
char page[page_size];

int fail(const char *file, const char *reason)
{
    std::fprintf(stderr, "pagetop-file: %s: %s\n", file, reason);
    return 1;
}

// Output errors count: checked once, after the last byte has left the
// buffer, and at the close, where some file systems report a lost write.
int close_stdout(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0)
        return fail("write error", std::strerror(errno));
    return status;
}

// Why a file that is not a regular one cannot be read or replaced.
const char *not_regular(const struct stat &status)
{
    return S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

bool is_regular(const char *file)
{
    struct stat status;
    return stat(file, &status) == 0 && S_ISREG(status.st_mode);
}

// Whether FILE holds a header page, and whether it is the one in `page`.
// Only a regular file is read: a pipe would wait for a writer.
enum class held { no_page, other_page, this_page };
held page_in(const char *file)
{
    std::FILE *stream = is_regular(file) ? std::fopen(file, "rb") : nullptr;
    if (stream == nullptr)
        return held::no_page;
    static char bytes[page_size + 1];
    const std::size_t size = std::fread(bytes, 1, sizeof bytes, stream);
    std::fclose(stream);
    if (size != page_size || std::memcmp(bytes, "0x", 2) != 0 || bytes[line_size - 1] != '\n' ||
        std::memcmp(bytes + line_size, page + line_size, page_size - line_size) != 0)
        return held::no_page;
    return std::memcmp(bytes, page, line_size) == 0 ? held::this_page : held::other_page;
}

// After a failure no page of another merged file may pass for this one's:
// such a page at OUTPUT goes, and nothing else does.
int fail_and_remove(const char *output, const char *file, const char *reason)
{
    if (page_in(output) == held::other_page)
        std::remove(output);
    return fail(file, reason);
}

bool same_file(const char *a, const struct stat &a_status, const char *b,
               const struct stat &b_status)
{
#ifdef _WIN32
    // No inode numbers: the full paths, as Windows compares them.
    (void)a_status, (void)b_status;
    char a_path[_MAX_PATH], b_path[_MAX_PATH];
    return _fullpath(a_path, a, sizeof a_path) != nullptr &&
           _fullpath(b_path, b, sizeof b_path) != nullptr && _stricmp(a_path, b_path) == 0;
#else
    (void)a, (void)b;
    return a_status.st_dev == b_status.st_dev && a_status.st_ino == b_status.st_ino;
#endif
}

// Writes the page into a file of its own beside OUTPUT, with a name no other
// run takes, and renames it into place: OUTPUT never holds half a page, and
// two runs for one OUTPUT cannot write into each other's file.
int write_page(const char *output)
{
    const char *name = std::strrchr(output, '/');
#ifdef _WIN32
    const char *backslash = std::strrchr(output, '\\');
    if (backslash != nullptr && (name == nullptr || backslash > name))
        name = backslash;
#endif
    const std::size_t folder = name == nullptr ? 0 : name - output + 1;
    char *partial = static_cast<char *>(std::malloc(folder + sizeof ".pagetop-file.XXXXXX"));
    if (partial == nullptr)
        return fail_and_remove(output, output, std::strerror(ENOMEM));
    std::memcpy(partial, output, folder);
    std::memcpy(partial + folder, ".pagetop-file.XXXXXX", sizeof ".pagetop-file.XXXXXX");
    const int fd = mkstemp(partial);
#ifdef _WIN32
    if (fd >= 0)
        _setmode(fd, _O_BINARY);
#else
    // mkstemp makes the file for its owner alone; a page is as readable as
    // any file the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    if (fd >= 0)
        fchmod(fd, 0666 & ~mask);
#endif
    std::FILE *stream = fd < 0 ? nullptr : fdopen(fd, "wb");
    bool written = stream != nullptr && std::fwrite(page, 1, page_size, stream) == page_size;
    written = stream != nullptr && std::fclose(stream) == 0 && written;
#ifdef _WIN32
    if (written)
        std::remove(output); // Windows renames onto no existing file
#endif
    written = written && std::rename(partial, output) == 0;
    const int error = errno;
    if (fd >= 0 && !written)
        std::remove(partial);
    std::free(partial);
    return written ? 0 : fail_and_remove(output, output, std::strerror(error));
}

} // namespace

int main(int argc, char *argv[])
{
    bool if_changed = false;
    bool verbose = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        if (std::strcmp(argv[first], "--help") == 0) {
            std::fputs(help, stdout);
            return close_stdout(0);
        }
        if (std::strcmp(argv[first], "--version") == 0) {
            std::fputs("pagetop-file " PAGETOP_VERSION "\n", stdout);
            return close_stdout(0);
        }
        if (std::strcmp(argv[first], "--if-changed") == 0) {
            if_changed = true;
        } else if (std::strcmp(argv[first], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else {
            std::fprintf(stderr,
                         "pagetop-file: %s: unknown option (-- goes before such a name)\n" USAGE,
                         argv[first]);
            return 2;
        }
    }
    if (argc - first != 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const char *merged = argv[first];
    const char *output = argv[first + 1];
    for (std::size_t word = 1; word < 512; ++word)
        std::memcpy(page + word * line_size, "0x00000000\n", line_size);

    struct stat status;
    if (stat(merged, &status) != 0)
        return fail_and_remove(output, merged, std::strerror(errno));
    struct stat output_status;
    const bool output_exists = stat(output, &output_status) == 0;
    if (output_exists && same_file(merged, status, output, output_status))
        return fail(output, "is the merged file itself");
    // A page replaces a file, never a folder, a device or a pipe.
    if (output_exists && !S_ISREG(output_status.st_mode))
        return fail(output, not_regular(output_status));
    if (!S_ISREG(status.st_mode))
        return fail_and_remove(output, merged, not_regular(status));
    // The page's first word holds the size: past 32 bits it would name another.
    if (status.st_size > static_cast<long long>(UINT32_MAX)) {
        char reason[100];
        std::snprintf(reason, sizeof reason,
                      "its size, %lld bytes, does not fit in the page's 32-bit size word",
                      static_cast<long long>(status.st_size));
        return fail_and_remove(output, merged, reason);
    }
    // The size comes from the file's status: where it cannot be read, a page
    // of this size at OUTPUT is still its page, and stays.
    char size_line[line_size + 1];
    std::snprintf(size_line, sizeof size_line, "0x%08" PRIx32 "\n",
                  static_cast<std::uint32_t>(status.st_size));
    std::memcpy(page, size_line, line_size);
    std::FILE *readable = std::fopen(merged, "rb");
    if (readable == nullptr)
        return fail_and_remove(output, merged, std::strerror(errno));
    std::fclose(readable);

    // Written anew, the page is newer than all its rule depends on, as make
    // expects of a rule it ran; a right page kept for --if-changed, time and
    // all, leaves the steps after a rule that runs at every build with
    // nothing to do.
    if (if_changed && output_exists && page_in(output) == held::this_page)
        return 0;
    if (verbose)
        std::printf("Writing the header page of %s into %s\n", merged, output);
    const int written = write_page(output);
    return verbose ? close_stdout(written) : written;
}
