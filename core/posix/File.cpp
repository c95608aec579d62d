#include "core/File.h"

#include "SysCalls.h"
#include "core/FileException.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>

namespace {

std::string FullPath(const std::string& path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// A system error as the file layer raises it: out of memory as the
// program's own allocations say it, anything else as a file error.
[[noreturn]] void ThrowSystemError(int error, const std::string& fileName)
{
    if (error == ENOMEM)
        throw std::bad_alloc();
    CFileException::ThrowOsError(error, fileName);
}

void ThrowNotRegular(const std::string& path)
{
    throw CFileException(CFileException::accessDenied, -1, path);
}

extern "C" void LetSignalPass(int) {}

// Gives signal a handler that does nothing, unless the program has chosen
// what it does. A handler, not SIG_IGN: a program started from ours gets the
// default back.
void KeepFromEndingTheProgram(int signal)
{
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
        || current.sa_handler != SIG_DFL)
        return;
    struct sigaction harmless = {};
    harmless.sa_handler = LetSignalPass;
    sigemptyset(&harmless.sa_mask);
    harmless.sa_flags = SA_RESTART;
    sigaction(signal, &harmless, nullptr);
}

// Two signals the file layer can bring about must not end the program: the
// lease break (SIGIO, sent to us when another program opens a file we hold)
// and a file-size limit (SIGXFSZ, sent before a write past it fails with
// EFBIG, which is reported like a full disk). Done once.
void KeepFileSignalsHarmless()
{
    static const bool done = [] {
        KeepFromEndingTheProgram(SIGIO);
        KeepFromEndingTheProgram(SIGXFSZ);
        return true;
    }();
    (void)done;
}

// Why a lease or lock was not given: another open file description holds
// the file (a record lock says so with EAGAIN or EACCES), or the system cannot
// lock it at all (no lock service, as on a network filesystem without one);
// for any other error, the table's cause.
CFileException::Cause LockFailureCause(int error, bool recordLock)
{
    if (error == EWOULDBLOCK || (recordLock && error == EACCES))
        return CFileException::sharingViolation;
    if (error == ENOLCK || error == EOPNOTSUPP)
        return CFileException::lockViolation;
    return CFileException::OsErrorToCause(error);
}

// Whether syncfs says when a write failed to reach the disk: from Linux 5.8
// on; before, it returned 0 whatever became of the data.
bool SyncfsReportsErrors()
{
    static const bool reports = [] {
        struct utsname name = {};
        if (::uname(&name) != 0)
            return false;
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(name.release, "%u.%u", &major, &minor) != 2)
            return false;
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}

// Filesystems of one machine's own disk (or memory) whose syncfs writes out
// everything written to them and reports a write that failed. Not FUSE nor a
// network filesystem, whose syncfs may reach no further than the machine,
// and not one that is not known here.
// (The numbers of statfs's f_type, written out: not every system's headers
// name them all.)
constexpr unsigned long kWholeFilesystemBarrier[] = {
    0xEF53UL,     // ext2, ext3, ext4
    0x58465342UL, // xfs
    0x9123683EUL, // btrfs
    0xF2F52010UL, // f2fs
    0x01021994UL, // tmpfs
    0x858458F6UL, // ramfs
    0x4D44UL,     // vfat, msdos: USB sticks, memory cards
    0x2011BAB0UL, // exfat
    0x5346544EUL, // ntfs3
    0x482BUL,     // hfsplus
    0x3153464AUL, // jfs
    0x52654973UL, // reiserfs
    0xCA451A4EUL, // bcachefs
    0x3434UL,     // nilfs
};

// Filesystems whose files can be one file under two names that nothing
// here can tell apart: FUSE (a mirror such as bindfs shows another
// filesystem's files with identities of its own), network and cluster
// filesystems, and overlays (whose lower layer may be any of these).
constexpr unsigned long kOneFileAtATime[] = {
    0x65735546UL, // fuse
    0x6969UL,     // nfs
    0x517BUL,     // smb
    0xFF534D42UL, // cifs
    0xFE534D42UL, // smb2
    0x73757245UL, // coda
    0x5346414FUL, // afs
    0x6B414653UL, // kafs
    0x01021997UL, // 9p
    0x00C36400UL, // ceph
    0x47504653UL, // gpfs
    0x19830326UL, // beegfs
    0x0BD00BD0UL, // lustre
    0x7461636FUL, // ocfs2
    0x01161970UL, // gfs2
    0x564CUL,     // ncp
    0x786F4256UL, // vboxsf
    0x794C7630UL, // overlay
};

DiskBarrier BarrierOfFilesystem(unsigned long type)
{
    for (const unsigned long kind : kOneFileAtATime)
        if (type == kind)
            return DiskBarrier::oneFileAtATime;
    if (SyncfsReportsErrors())
        for (const unsigned long kind : kWholeFilesystemBarrier)
            if (type == kind)
                return DiskBarrier::wholeFilesystem;
    return DiskBarrier::eachFile;
}

} // namespace

// Descriptors the program keeps for itself (standard streams, a log,
// libraries' own) and those of a file being looked at besides the one it
// holds.
constexpr rlim_t kKept = 64;

std::size_t RoomForHeldFiles()
{
    // Asked afresh each time (once a batch): the limit may have been changed
    // since, by the program itself or a child's own setrlimit after a fork.
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return std::size_t{1} << 20;
    // Each file held takes one descriptor, and two while it is opened.
    return limit.rlim_cur > kKept * 2 ? static_cast<std::size_t>((limit.rlim_cur - kKept) / 2) : 1;
}

void ReserveRoomForHeldFiles(std::size_t files)
{
    // Each file held takes one descriptor, and two while it is opened.
    const std::size_t wanted = std::min(files, RoomForHeldFiles()) * 2 + kKept;
    static std::atomic<std::size_t> reserved{0};
    if (wanted <= reserved.load())
        return;
    // A descriptor at the highest place wanted grows the table to hold it.
    const int probe = ::open("/", O_PATH | O_CLOEXEC);
    if (probe < 0)
        return;
    const int high =
        ::fcntl(probe, F_DUPFD_CLOEXEC,
                static_cast<int>(std::min<std::size_t>(wanted - 1, std::numeric_limits<int>::max())));
    if (high >= 0) {
        ::close(high);
        reserved.store(wanted);
    }
    ::close(probe);
}

FileId CFile::Look(const std::string& path)
{
    Abort();
    m_hold.Hold();

    // Open to look, not to read or write: an O_PATH descriptor names the
    // file without opening a device or waiting on a FIFO. Only once it has
    // shown a regular file is that same file opened for reading and
    // writing, through the descriptor rather than the path, so that nothing
    // swapped in at the path meanwhile is ever opened for writing.
    int look;
    do {
        look = m_sys.Open(path.c_str(), O_PATH | O_CLOEXEC);
    } while (look < 0 && errno == EINTR);
    if (look < 0) {
        const int error = errno;
        Refuse(CFileException::OsErrorToCause(error), error, path);
    }
    m_look = look;
    struct stat st = {};
    if (m_sys.Fstat(look, &st) != 0) {
        const int error = errno;
        Refuse(CFileException::OsErrorToCause(error), error, path);
    }
    if (!S_ISREG(st.st_mode)) {
        Abort();
        ThrowNotRegular(path);
    }
    m_path = path;
    m_id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return m_id;
}

std::uint64_t CFile::OpenLooked()
{
    const std::string& path = m_path;
    int fd;
    do {
        fd = m_sys.Reopen(m_look, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    const int openError = errno;
    m_sys.Close(m_look);
    m_look = -1;
    if (fd < 0)
        Refuse(CFileException::OsErrorToCause(openError), openError, path);
    m_fd = fd;

    // Nothing else may have the file open while we change it, whether it
    // locks or not: the write lease is granted only while no other open file
    // description of it exists anywhere, and while we hold it another open
    // waits (or, non-blocking, fails) until we close. Where the system cannot
    // give one (EACCES: someone else's file and no CAP_LEASE; EINVAL: a
    // filesystem without leases), the two locks below hold it alone.
    KeepFileSignalsHarmless();
    if (m_sys.SetLease(m_fd, F_WRLCK) != 0) {
        const int error = errno;
        if (error != EACCES && error != EINVAL)
            Refuse(error == EBUSY ? CFileException::sharingViolation : LockFailureCause(error, false), error,
                   path);
    }

    // Other programs that lock: flock, and record locks (fcntl, lockf).
    int locked;
    do {
        locked = m_sys.Flock(m_fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        Refuse(LockFailureCause(error, false), error, path);
    }
    do {
        locked = m_sys.RecordLock(m_fd, F_WRLCK);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        Refuse(LockFailureCause(error, true), error, path);
    }

    // Measured under the locks; and the very file that was looked at.
    struct stat st = {};
    if (m_sys.Fstat(m_fd, &st) != 0) {
        const int error = errno;
        Refuse(CFileException::OsErrorToCause(error), error, path);
    }
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != m_id.device
        || static_cast<std::uint64_t>(st.st_ino) != m_id.file) {
        const std::string given = path;
        Abort();
        ThrowNotRegular(given);
    }

    m_length = static_cast<std::uint64_t>(st.st_size);
    m_position = 0;
    return m_length;
}

bool CFile::MayBeARacingOpen(const CFileException& refusal)
{
    return refusal.m_cause == CFileException::sharingViolation && refusal.m_lOsError == EAGAIN;
}

FilesystemTraits CFile::Filesystem() const
{
    const int fd = m_fd >= 0 ? m_fd : m_look;
    struct statfs fs = {};
    if (fd < 0 || m_sys.Fstatfs(fd, &fs) != 0)
        return {};
    const auto type = static_cast<unsigned long>(fs.f_type);
    FilesystemTraits traits;
    traits.barrier = BarrierOfFilesystem(type);
    traits.inMemory = type == 0x01021994UL || type == 0x858458F6UL; // tmpfs, ramfs
    traits.cutsInTurn = type == 0x58465342UL;                       // xfs
    return traits;
}

void CFile::SyncFilesystem()
{
    int result;
    do {
        result = m_sys.Syncfs(m_fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        ThrowSystemError(errno, GetFilePath());
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    // The position is kept here, and every read and write says where it
    // goes: moving costs no system call.
    const auto base = static_cast<std::int64_t>(from == begin ? 0 : m_length);
    std::int64_t position = 0;
    if (__builtin_add_overflow(base, offset, &position) || position < 0
        || position > std::numeric_limits<off_t>::max())
        throw CFileException(CFileException::badSeek, -1, std::string());
    m_position = static_cast<std::uint64_t>(position);
    return m_position;
}

std::size_t CFile::Read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            m_sys.Pread(m_fd, bytes + done, count - done, static_cast<off_t>(m_position + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemError(errno, GetFilePath());
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    m_position += done;
    return done;
}

void CFile::Write(const void* buffer, std::size_t count)
{
    ssize_t written;
    do {
        written = m_sys.Pwrite(m_fd, buffer, count, static_cast<off_t>(m_position));
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        ThrowSystemError(errno, GetFilePath());
    m_position += static_cast<std::size_t>(written);
    m_length = std::max(m_length, m_position);
    if (static_cast<std::size_t>(written) < count)
        throw CFileException(CFileException::diskFull, -1, GetFilePath());
}

void CFile::Flush()
{
    int result;
    do {
        result = m_sys.Fdatasync(m_fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        ThrowSystemError(errno, GetFilePath());
}

void CFile::SetLength(std::uint64_t length)
{
    if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        throw CFileException(CFileException::badSeek, -1, std::string());
    int result;
    do {
        result = m_sys.Ftruncate(m_fd, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        ThrowSystemError(errno, std::string());
    m_length = length;
}

std::string CFile::GetFilePath() const
{
    // Worked out only when an error needs it: most files never fail.
    return FullPath(m_path);
}

void CFile::Close()
{
    if (m_fd < 0) {
        Abort(); // only looked at, or nothing
        return;
    }
    const int fd = m_fd;
    m_fd = -1;
    // The descriptor is gone whatever close() says (EINTR included), and
    // with it the lock; only then may the signals that waited come.
    const int error = m_sys.Close(fd) != 0 ? errno : 0;
    m_hold.Release();
    if (error != 0 && error != EINTR)
        ThrowSystemError(error, std::string());
}

void CFile::Refuse(CFileException::Cause cause, int osError, const std::string& path)
{
    Abort();
    if (osError == ENOMEM)
        throw std::bad_alloc();
    throw CFileException(cause, osError, path);
}

void CFile::Abort() noexcept
{
    if (m_look >= 0) {
        m_sys.Close(m_look);
        m_look = -1;
    }
    if (m_fd >= 0) {
        m_sys.Close(m_fd);
        m_fd = -1;
    }
    m_hold.Release();
}
