#pragma once

/* The floor the benchmark holds the program against: the least work that a
 * safe lock or unlock of one file can do, written in C with nothing but the
 * system calls it must make, and no checks beyond their results:
 *
 *   lock:   open (O_PATH), fstat, openat (/proc/self/fd), close (O_PATH),
 *           lease, flock, record lock, fstat, pread (8 bytes at 0),
 *           pwrite (8 at the end), fdatasync, pwrite (8 at 0), close
 *   unlock: open (O_PATH), fstat, openat (/proc/self/fd), close (O_PATH),
 *           lease, flock, record lock, fstat, pread (8 at 0),
 *           pread (8 at the end - 8), pwrite (8 at 0), fdatasync, ftruncate, close
 *
 * The file is looked at through an O_PATH descriptor and only that same
 * file, once it has shown to be regular, is opened for reading and writing
 * through it, so that no device or FIFO is ever opened, whatever is swapped
 * in at the path;
 * the write lease is taken right after the open and, where the system cannot
 * give one (EACCES, EINVAL), the two locks hold the file alone, as in the
 * program. Both return NULL when done, or the name of the step that failed
 * with errno set (the file is closed again). */

#ifdef __cplusplus
extern "C" {
#endif

const char* FloorEncrypt(const char* path, const char keyBlock[8]);
const char* FloorDecrypt(const char* path, const char keyBlock[8]);

/* The same, durable when they return: a sync after each step, so that a
 * power cut right after finds the file locked (unlocked), as a program that
 * reports a file done must. Lock: fdatasync after the append and after the
 * key block; unlock: after the restored start and after the cut. */
const char* FloorEncryptDurable(const char* path, const char keyBlock[8]);
const char* FloorDecryptDurable(const char* path, const char keyBlock[8]);

#ifdef __cplusplus
}
#endif
