// Linked into the test programs of the ThreadSanitizer build only, with the
// linker wrapping QReadWriteLock's out-of-line operations: Qt is not built
// with the sanitizer, so the order its locks give is shown to it here. Every
// lock takes what the last unlock of the same lock left.
#include <QtCore/QReadWriteLock>

extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);

void __real__ZN14QReadWriteLock11lockForReadEv(QReadWriteLock* lock);
void __real__ZN14QReadWriteLock12lockForWriteEv(QReadWriteLock* lock);
bool __real__ZN14QReadWriteLock14tryLockForReadEv(QReadWriteLock* lock);
bool __real__ZN14QReadWriteLock14tryLockForReadEi(QReadWriteLock* lock, int timeout);
bool __real__ZN14QReadWriteLock15tryLockForWriteEv(QReadWriteLock* lock);
bool __real__ZN14QReadWriteLock15tryLockForWriteEi(QReadWriteLock* lock, int timeout);
void __real__ZN14QReadWriteLock6unlockEv(QReadWriteLock* lock);

void __wrap__ZN14QReadWriteLock11lockForReadEv(QReadWriteLock* lock)
{
    __real__ZN14QReadWriteLock11lockForReadEv(lock);
    __tsan_acquire(lock);
}

void __wrap__ZN14QReadWriteLock12lockForWriteEv(QReadWriteLock* lock)
{
    __real__ZN14QReadWriteLock12lockForWriteEv(lock);
    __tsan_acquire(lock);
}

bool __wrap__ZN14QReadWriteLock14tryLockForReadEv(QReadWriteLock* lock)
{
    bool const locked = __real__ZN14QReadWriteLock14tryLockForReadEv(lock);
    if (locked)
        __tsan_acquire(lock);
    return locked;
}

bool __wrap__ZN14QReadWriteLock14tryLockForReadEi(QReadWriteLock* lock, int timeout)
{
    bool const locked = __real__ZN14QReadWriteLock14tryLockForReadEi(lock, timeout);
    if (locked)
        __tsan_acquire(lock);
    return locked;
}

bool __wrap__ZN14QReadWriteLock15tryLockForWriteEv(QReadWriteLock* lock)
{
    bool const locked = __real__ZN14QReadWriteLock15tryLockForWriteEv(lock);
    if (locked)
        __tsan_acquire(lock);
    return locked;
}

bool __wrap__ZN14QReadWriteLock15tryLockForWriteEi(QReadWriteLock* lock, int timeout)
{
    bool const locked = __real__ZN14QReadWriteLock15tryLockForWriteEi(lock, timeout);
    if (locked)
        __tsan_acquire(lock);
    return locked;
}

void __wrap__ZN14QReadWriteLock6unlockEv(QReadWriteLock* lock)
{
    __tsan_release(lock);
    __real__ZN14QReadWriteLock6unlockEv(lock);
}
}
