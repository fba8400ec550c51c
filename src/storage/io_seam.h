// The few system calls the storage code makes to change files, gathered in
// one place so that tests can make any one of them fail (a full disk, a
// failing device) and check that no stored data is lost.
//
// Every call below counts as one operation. After io_fail_nth(n) the n-th
// operation from then on fails with the given error (and, with `sticky`,
// every later one too), exactly as the system call would fail: a failing
// write stores only part of the bytes, a failing close still releases the
// stream. A full disk (ENOSPC) never fails a rename.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vdl::io {

enum class Op { kOpen, kWrite, kFlush, kSync, kClose, kRename };

// fopen of a data file: refuses (NULL) what is not a regular file or is a
// link (errno EISDIR, ELOOP, EINVAL), and a file without its owner's write
// permission when the mode writes (EACCES, even for root); a new file is
// made 0600 whatever the umask.
FILE* open(const char* path, const char* mode);
// mkstemps on `templ`: "XXXXXX" followed by `suffix_length` more characters
// (0: the template ends in "XXXXXX"; 4 for "tmpfileXXXXXX.pdf"); the X's are
// replaced by the name made. The stream is opened "wb". NULL on failure.
FILE* open_temp(std::string& templ, int suffix_length = 0);
size_t write(const void* data, size_t size, size_t count, FILE* fp);  // fwrite
int flush(FILE* fp);                                                  // fflush
int sync(FILE* fp);                                                   // fsync of the stream's descriptor
int sync_dir(const char* path);                                       // fsync of the directory that holds `path`
int close(FILE* fp);                                                  // fclose
int rename(const char* from, const char* to);

// Fault injection (tests only). n is 1-based; 0 switches faults off.
void io_fail_nth(long n, int error = 5 /* EIO */, bool sticky = false);
// Operations counted since the last io_fail_nth / io_reset.
long io_operation_count();
// Whether an injected fault has fired since the last io_fail_nth / io_reset.
bool io_fault_fired();
void io_reset();

}  // namespace vdl::io
