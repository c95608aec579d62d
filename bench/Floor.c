/*
 * Locks and unlocks a single file in place with as few steps as it can. Locking saves the first
 * eight bytes at the file's end and puts the key block over them; unlocking compares that block,
 * writes the saved bytes back and cuts the end off. Both first take hold of the file through Hold,
 * and the syncs between their writes keep one good copy of the original bytes on disk throughout.
 * Results are null for success or the name of the failed step, with the file closed either way.
 */
#define _GNU_SOURCE /* F_SETLEASE, F_OFD_SETLK */

#include "bench/Floor.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 8 };

/* Closes fd keeping errno, and names the failed step. */
static const char* Fail(int fd, const char* step)
{
    const int error = errno;
    close(fd);
    errno = error;
    return step;
}

/* This process's /proc/self/fd, opened once (the bench does not fork
 * without exec). */
static int DescriptorFolder(void)
{
    static int folder = -1;
    if (folder < 0)
        folder = open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder;
}

/* Looks, opens and holds the file; sets *fd and *length. */
static const char* Hold(const char* path, int* fd, off_t* length)
{
    struct stat st;
    /* O_PATH gives a handle without really opening the file, so a pipe or device can be turned
       away without side effects. Opening again through that descriptor reaches the very file that
       was checked, even if the path has since been renamed. */
    const int look = open(path, O_PATH | O_CLOEXEC);
    if (look < 0)
        return "open (look)";
    if (fstat(look, &st) != 0)
        return Fail(look, "fstat (look)");
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return Fail(look, "fstat: not a regular file");
    }
    char name[16];
    int end = 0;
    char digits[12];
    int count = 0;
    unsigned value = (unsigned)look;
    /* Digits come out lowest first and are then reversed: 27 is stored as 7, 2 and becomes "27". */
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        name[end++] = digits[--count];
    name[end] = '\0';
    *fd = openat(DescriptorFolder(), name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    close(look);
    if (*fd < 0)
        return "open";
    /* EACCES (not the file's owner) and EINVAL (no leases on this filesystem) are passed over, and
       the two locks below still apply. Other errors, such as EAGAIN for a file open elsewhere, end
       the attempt. */
    if (fcntl(*fd, F_SETLEASE, F_WRLCK) != 0 && errno != EACCES && errno != EINVAL)
        return Fail(*fd, "lease");
    if (flock(*fd, LOCK_EX | LOCK_NB) != 0)
        return Fail(*fd, "flock");
    struct flock whole;
    /* A start and length of 0 cover the whole file, however far it grows, and this kind of lock
       requires l_pid to be 0. */
    memset(&whole, 0, sizeof whole);
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(*fd, F_OFD_SETLK, &whole) != 0)
        return Fail(*fd, "record lock");
    /* The length is read again under the locks, since the earlier look was made without them. */
    if (fstat(*fd, &st) != 0)
        return Fail(*fd, "fstat");
    *length = st.st_size;
    return NULL;
}

static const char* Encrypt(const char* path, const char keyBlock[8], int durable)
{
    int fd = -1;
    off_t length = 0;
    const char* failed = Hold(path, &fd, &length);
    if (failed)
        return failed;
    char header[kBlock];
    /* A file shorter than eight bytes stops here, before anything is written. */
    if (pread(fd, header, kBlock, 0) != kBlock)
        return Fail(fd, "pread");
    /* A file of 4096 bytes grows to 4104, its old first eight bytes now at offset 4096. */
    if (pwrite(fd, header, kBlock, length) != kBlock)
        return Fail(fd, "pwrite (append)");
    /* The saved copy must be on disk before the start is overwritten; otherwise a crash could
       leave the key block there and the original bytes nowhere. */
    if (fdatasync(fd) != 0)
        return Fail(fd, "fdatasync");
    if (pwrite(fd, keyBlock, kBlock, 0) != kBlock)
        return Fail(fd, "pwrite (key block)");
    if (durable && fdatasync(fd) != 0)
        return Fail(fd, "fdatasync (key block)");
    if (close(fd) != 0)
        return "close";
    return NULL;
}

static const char* Decrypt(const char* path, const char keyBlock[8], int durable)
{
    int fd = -1;
    off_t length = 0;
    const char* failed = Hold(path, &fd, &length);
    if (failed)
        return failed;
    char stored[kBlock];
    if (pread(fd, stored, kBlock, 0) != kBlock)
        return Fail(fd, "pread (key block)");
    /* A file that does not start with this key block is refused while still unchanged. */
    if (memcmp(stored, keyBlock, kBlock) != 0 || length < kBlock) {
        errno = EINVAL;
        return Fail(fd, "key check");
    }
    char header[kBlock];
    if (pread(fd, header, kBlock, length - kBlock) != kBlock)
        return Fail(fd, "pread (saved header)");
    if (pwrite(fd, header, kBlock, 0) != kBlock)
        return Fail(fd, "pwrite");
    /* The start must be on disk before the cut, because the end holds the only other copy of these
       bytes. */
    if (fdatasync(fd) != 0)
        return Fail(fd, "fdatasync");
    if (ftruncate(fd, length - kBlock) != 0)
        return Fail(fd, "ftruncate");
    if (durable && fdatasync(fd) != 0)
        return Fail(fd, "fdatasync (cut)");
    if (close(fd) != 0)
        return "close";
    return NULL;
}

/* Leaves out only the final sync; the one that orders the two writes stays. */
const char* FloorEncrypt(const char* path, const char keyBlock[8])
{
    return Encrypt(path, keyBlock, 0);
}

const char* FloorDecrypt(const char* path, const char keyBlock[8])
{
    return Decrypt(path, keyBlock, 0);
}

const char* FloorEncryptDurable(const char* path, const char keyBlock[8])
{
    return Encrypt(path, keyBlock, 1);
}

const char* FloorDecryptDurable(const char* path, const char keyBlock[8])
{
    return Decrypt(path, keyBlock, 1);
}
