// SPDX-FileCopyrightText: 2026 The pagetop authors
// SPDX-License-Identifier: MIT
// pagetop-file: writes into OUTPUT the header page of MERGED, the bytes that
// `pagetop <size of MERGED>` prints, so that a build rule is one command.
#define _FILE_OFFSET_BITS 64 // 64-bit sizes on 32-bit Linux too
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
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

// What the page rule needs to know of a file; the same volume and index,
// the same file.
enum class kind { regular, folder, other };
struct file_status {
    kind type;
    std::uint64_t size;
    std::uint64_t volume, index;
};

#ifdef _WIN32
// Windows names files in UTF-16: through the wide API, any name it takes
// works, whatever the system's code page.
using path_char = wchar_t;

// Why the last Win32 call failed, in std::strerror's words where it has
// them, so that a message reads as it does on Linux; else in the system's.
const char *last_error()
{
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
        return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return std::strerror(ENOMEM);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::strerror(EEXIST);
    case ERROR_WRITE_PROTECT:
        return std::strerror(EROFS);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::strerror(ENAMETOOLONG);
    }
    static wchar_t wide[256];
    static char text[3 * sizeof wide / sizeof *wide];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, wide, sizeof wide / sizeof *wide, nullptr);
    // Without the system's ".\r\n".
    while (length > 0 &&
           (wide[length - 1] == L'\n' || wide[length - 1] == L'\r' || wide[length - 1] == L'.'))
        --length;
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text,
                                         static_cast<int>(sizeof text - 1), nullptr, nullptr);
    if (size <= 0)
        std::snprintf(text, sizeof text, "Windows error %lu", static_cast<unsigned long>(error));
    else
        text[size] = '\0';
    return text;
}

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\' || c == L':'; }

// NAME in UTF-8, as messages show it; WHICH of the two names a run shows.
// A name on the command line has at most 32767 UTF-16 units, and each
// takes at most 3 bytes.
const char *shown(const wchar_t *name, int which)
{
    static char text[2][3 * 32768];
    WideCharToMultiByte(CP_UTF8, 0, name, -1, text[which], static_cast<int>(sizeof text[which]),
                        nullptr, nullptr);
    return text[which];
}

bool look(const wchar_t *file, file_status &status)
{
    // Opened for no access, a file that cannot be read still shows what it
    // is; backup semantics open a folder too.
    const HANDLE handle =
        CreateFileW(file, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    status = {kind::other, 0, 0, 0};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)) {
        status.type =
            information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? kind::folder : kind::regular;
        status.size = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
        status.volume = information.dwVolumeSerialNumber;
        status.index = std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
    }
    CloseHandle(handle);
    return true;
}

// Reads the first SIZE bytes of FILE, or all it has, and sets SIZE to
// their count.
bool read_start(const wchar_t *file, char *bytes, std::size_t &size)
{
    const HANDLE handle =
        CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD read = 0;
    const bool done =
        size == 0 || ReadFile(handle, bytes, static_cast<DWORD>(size), &read, nullptr);
    CloseHandle(handle);
    size = read;
    return done;
}

void remove_file(const wchar_t *file) { DeleteFileW(file); }

// Puts the page in a new file at NAME, whose last six characters, X's, it
// fills as mkstemp does: from the process's id, unique among the running
// ones, and where a file left by another has the name, the next that is
// free. The reason it failed, or nullptr.
const char *write_temporary(wchar_t *name)
{
    wchar_t *x = name + std::wcslen(name) - 6;
    std::uint32_t number = GetCurrentProcessId();
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 1000 && handle == INVALID_HANDLE_VALUE; ++tries) {
        std::uint32_t digits = number++;
        for (int i = 0; i < 6; ++i, digits /= 36)
            x[i] = L"0123456789abcdefghijklmnopqrstuvwxyz"[digits % 36];
        handle = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return last_error();
    }
    if (handle == INVALID_HANDLE_VALUE)
        return last_error();
    const char *reason = nullptr;
    DWORD written = 0;
    if (!WriteFile(handle, page, static_cast<DWORD>(page_size), &written, nullptr) ||
        written != page_size)
        reason = last_error();
    if (!CloseHandle(handle) && reason == nullptr)
        reason = last_error();
    return reason;
}

// Windows replaces a file in one step when asked to.
bool rename_onto(const wchar_t *from, const wchar_t *to)
{
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
}
#else
using path_char = char;

const char *last_error() { return std::strerror(errno); }

bool is_separator(char c) { return c == '/'; }

const char *shown(const char *name, int) { return name; }

bool look(const char *file, file_status &status)
{
    struct stat information;
    if (stat(file, &information) != 0)
        return false;
    status.type = S_ISREG(information.st_mode)   ? kind::regular
                  : S_ISDIR(information.st_mode) ? kind::folder
                                                 : kind::other;
    status.size = static_cast<std::uint64_t>(information.st_size);
    status.volume = information.st_dev;
    status.index = information.st_ino;
    return true;
}

bool read_start(const char *file, char *bytes, std::size_t &size)
{
    std::FILE *stream = std::fopen(file, "rb");
    if (stream == nullptr)
        return false;
    size = std::fread(bytes, 1, size, stream);
    std::fclose(stream);
    return true;
}

void remove_file(const char *file) { std::remove(file); }

const char *write_temporary(char *name)
{
    const int fd = mkstemp(name);
    if (fd < 0)
        return last_error();
    // mkstemp makes the file for its owner alone; a page is as readable as
    // any file the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE *stream = fdopen(fd, "wb");
    const char *reason = nullptr;
    if (stream == nullptr || std::fwrite(page, 1, page_size, stream) != page_size)
        reason = last_error();
    if (stream != nullptr && std::fclose(stream) != 0 && reason == nullptr)
        reason = last_error();
    return reason;
}

bool rename_onto(const char *from, const char *to) { return std::rename(from, to) == 0; }
#endif

// A file named on the command line: as the system takes it, and as
// messages show it.
struct file_name {
    const path_char *path;
    const char *shown;
};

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
const char *not_regular(const file_status &status)
{
    return status.type == kind::folder ? std::strerror(EISDIR) : "not a regular file";
}

// Whether FILE holds a header page, and whether it is the one in `page`.
// Only a regular file is read: a pipe would wait for a writer.
enum class held { no_page, other_page, this_page };
held page_in(const path_char *file)
{
    static char bytes[page_size + 1];
    std::size_t size = sizeof bytes;
    file_status status;
    if (!look(file, status) || status.type != kind::regular || !read_start(file, bytes, size))
        return held::no_page;
    if (size != page_size || std::memcmp(bytes, "0x", 2) != 0 || bytes[line_size - 1] != '\n' ||
        std::memcmp(bytes + line_size, page + line_size, page_size - line_size) != 0)
        return held::no_page;
    return std::memcmp(bytes, page, line_size) == 0 ? held::this_page : held::other_page;
}

// After a failure no page of another merged file may pass for this one's:
// such a page at OUTPUT goes, and nothing else does.
int fail_and_remove(const file_name &output, const char *file, const char *reason)
{
    if (page_in(output.path) == held::other_page)
        remove_file(output.path);
    return fail(file, reason);
}

// Writes the page into a file of its own beside OUTPUT, with a name no other
// run takes, and renames it onto OUTPUT in one step: OUTPUT never holds half
// a page, a reader never finds none, and two runs for one OUTPUT cannot
// write into each other's file.
int write_page(const file_name &output)
{
    const char suffix[] = ".pagetop-file.XXXXXX";
    std::size_t folder = 0;
    for (std::size_t i = 0; output.path[i] != 0; ++i)
        if (is_separator(output.path[i]))
            folder = i + 1;
    auto *temporary =
        static_cast<path_char *>(std::malloc((folder + sizeof suffix) * sizeof(path_char)));
    if (temporary == nullptr)
        return fail_and_remove(output, output.shown, std::strerror(ENOMEM));
    std::memcpy(temporary, output.path, folder * sizeof(path_char));
    for (std::size_t i = 0; i < sizeof suffix; ++i)
        temporary[folder + i] = suffix[i];
    const char *reason = write_temporary(temporary);
    if (reason == nullptr && !rename_onto(temporary, output.path))
        reason = last_error();
    if (reason != nullptr)
        remove_file(temporary);
    std::free(temporary);
    return reason == nullptr ? 0 : fail_and_remove(output, output.shown, reason);
}

// Whether ARG, a name of either width, is OPTION.
bool is(const path_char *arg, const char *option)
{
    for (; *option != '\0'; ++arg, ++option)
        if (*arg != static_cast<path_char>(*option))
            return false;
    return *arg == 0;
}

int run(int argc, path_char *argv[])
{
    bool if_changed = false;
    bool verbose = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        if (is(argv[first], "--help")) {
            std::fputs(help, stdout);
            return close_stdout(0);
        }
        if (is(argv[first], "--version")) {
            std::fputs("pagetop-file " PAGETOP_VERSION "\n", stdout);
            return close_stdout(0);
        }
        if (is(argv[first], "--if-changed")) {
            if_changed = true;
        } else if (is(argv[first], "--verbose")) {
            verbose = true;
        } else if (is(argv[first], "--")) {
            ++first;
            break;
        } else {
            std::fprintf(stderr,
                         "pagetop-file: %s: unknown option (-- goes before such a name)\n" USAGE,
                         shown(argv[first], 0));
            return 2;
        }
    }
    if (argc - first != 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const file_name merged{argv[first], shown(argv[first], 0)};
    const file_name output{argv[first + 1], shown(argv[first + 1], 1)};
    for (std::size_t word = 1; word < 512; ++word)
        std::memcpy(page + word * line_size, "0x00000000\n", line_size);

    file_status status;
    if (!look(merged.path, status))
        return fail_and_remove(output, merged.shown, last_error());
    // A page replaces a file, never a folder, a device or a pipe.
    file_status output_status;
    const bool output_exists = look(output.path, output_status);
    if (output_exists && output_status.type != kind::regular)
        return fail(output.shown, not_regular(output_status));
    if (status.type != kind::regular)
        return fail_and_remove(output, merged.shown, not_regular(status));
    if (output_exists && output_status.volume == status.volume &&
        output_status.index == status.index)
        return fail(output.shown, "is the merged file itself");
    // The page's first word holds the size: past 32 bits it would name another.
    if (status.size > UINT32_MAX) {
        char reason[100];
        std::snprintf(reason, sizeof reason,
                      "its size, %llu bytes, does not fit in the page's 32-bit size word",
                      static_cast<unsigned long long>(status.size));
        return fail_and_remove(output, merged.shown, reason);
    }
    // The size comes from the file's status: where it cannot be read, a page
    // of this size at OUTPUT is still its page, and stays.
    char size_line[line_size + 1];
    std::snprintf(size_line, sizeof size_line, "0x%08" PRIx32 "\n",
                  static_cast<std::uint32_t>(status.size));
    std::memcpy(page, size_line, line_size);
    char byte;
    std::size_t no_bytes = 0; // opened, not read
    if (!read_start(merged.path, &byte, no_bytes))
        return fail_and_remove(output, merged.shown, last_error());

    // Written anew, the page is newer than all its rule depends on, as make
    // expects of a rule it ran; a right page kept for --if-changed, time and
    // all, leaves the steps after a rule that runs at every build with
    // nothing to do.
    if (if_changed && output_exists && page_in(output.path) == held::this_page)
        return 0;
    if (verbose)
        std::printf("Writing the header page of %s into %s\n", merged.shown, output.shown);
    const int written = write_page(output);
    return verbose ? close_stdout(written) : written;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t *argv[])
{
    // The log line is exact bytes, as on Linux: no "\r" before its "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    return run(argc, argv);
}
#else
int main(int argc, char *argv[]) { return run(argc, argv); }
#endif
