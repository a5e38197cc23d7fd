/*
 * Checks how the errno of a failed file operation becomes one of merv's failure numbers and a
 * cause in words. failureForErrno gives the number, errnoCause the subject, action and reason, and
 * raiseErrno throws a Failure that carries both. Operation and errno together decide the number,
 * and the operation alone decides the action. The reason is the system's own text, except for some
 * pairs that have words of their own.
 */
#include "platform/process/errno_failures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "failure/failure.h"

namespace merv {
namespace {

using Op = FileOperation;

// One row: the pair that goes in, and the number expected for it.
struct ErrnoCase {
  Op operation;
  int error;
  int failure;
};

TEST(ErrnoFailures, MapsEachErrorByOperation) {
  // The same errno can give different numbers. ENOENT is kFileNotFound when opening to read,
  // kTooManyFiles when creating and kDeviceUnavailable for a printer. ENOSPC is a full disk on a
  // write but kOutOfPaper on a printer, and EMFILE means too many files on a create but a media
  // error on a read.
  const std::vector<ErrnoCase> cases = {
      // The drive's own faults, whatever the operation.
      {Op::Write, ENOSPC, kDiskFull},
      {Op::Write, EDQUOT, kDiskFull},
      {Op::Write, EFBIG, kDiskFull},
      {Op::Close, ENOSPC, kDiskFull},
      {Op::Create, EROFS, kDiskWriteProtect},
      {Op::Write, EROFS, kDiskWriteProtect},
      {Op::Read, EIO, kDiskMediaError},
      {Op::OpenForReading, EIO, kDiskMediaError},
      {Op::Close, EIO, kDiskMediaError},
      {Op::Read, ENXIO, kDiskNotReady},
      {Op::OpenRecordFile, ENODEV, kDiskNotReady},
      {Op::OpenForReading, ENOMEDIUM, kDiskNotReady},
      // A file that is not there to be read.
      {Op::OpenForReading, ENOENT, kFileNotFound},
      {Op::OpenForReading, ENOTDIR, kFileNotFound},
      {Op::OpenForReading, EACCES, kFileNotFound},
      {Op::OpenForReading, EISDIR, kFileNotFound},
      {Op::OpenForReading, ENAMETOOLONG, kFileNotFound},
      // A file that cannot be made.
      {Op::Create, EACCES, kTooManyFiles},
      {Op::Create, ENAMETOOLONG, kTooManyFiles},
      {Op::Create, EISDIR, kTooManyFiles},
      {Op::Create, ENOENT, kTooManyFiles},
      {Op::Create, EMFILE, kTooManyFiles},
      {Op::OpenForReading, ENFILE, kTooManyFiles},
      {Op::OpenRecordFile, ENOENT, kTooManyFiles},
      {Op::OpenRecordFile, EACCES, kTooManyFiles},
      {Op::OpenRecordFile, EISDIR, kTooManyFiles},
      {Op::Create, ENOMEM, kOutOfMemory},
      // Transfers that fail for a reason of their own.
      {Op::Read, EBADF, kDiskMediaError},
      {Op::Write, EBADF, kDiskMediaError},
      {Op::Read, EMFILE, kDiskMediaError},
      {Op::Close, EINVAL, kDiskMediaError},
      // A FIFO's reader that does not keep up; another run's lock on the report.
      {Op::Write, EAGAIN, kDeviceTimeout},
      {Op::Lock, EWOULDBLOCK, kFileAlreadyOpen},
      // Printer ports: a device without its printer, a printer out of paper or in trouble.
      {Op::OpenPrinter, ENXIO, kDeviceUnavailable},
      {Op::OpenPrinter, ENODEV, kDeviceUnavailable},
      {Op::OpenPrinter, ENOENT, kDeviceUnavailable},
      {Op::OpenPrinter, EACCES, kDeviceUnavailable},
      {Op::OpenPrinter, ENOSPC, kOutOfPaper},
      {Op::OpenPrinter, EIO, kDeviceFault},
      {Op::PrintByte, ENOSPC, kOutOfPaper},
      {Op::PrintByte, EIO, kDeviceFault},
      {Op::PrintByte, EBADF, kDeviceFault},
      {Op::OpenPrinter, ENOMEM, kOutOfMemory},
  };
  for (const ErrnoCase& c : cases) {
    // The rows differ by little, so the trace names both halves of the pair; the operation appears
    // as its number.
    SCOPED_TRACE(testing::Message()
                 << "operation " << static_cast<int>(c.operation) << ", errno " << c.error);
    EXPECT_EQ(failureForErrno(c.operation, c.error), c.failure);
  }
}

TEST(ErrnoFailures, RaisesTheMappedFailureWithoutAStepAndWithItsCauseInWords) {
  try {
    raiseErrno(Op::Write, EROFS, "reports/X.TXT");
    // FAIL ends the test here when raiseErrno returns, as the checks below need a caught Failure.
    FAIL() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kDiskWriteProtect);
    // A step of 0 means that none has been set: raiseErrno is told the operation and the file, not
    // the step of the program it served.
    EXPECT_EQ(failure.step(), 0);
    // The checks below go through the pointer, so a null cause has to end the test first.
    ASSERT_NE(failure.cause(), nullptr);
    EXPECT_EQ(failure.cause()->subject, "reports/X.TXT");
    EXPECT_EQ(failure.cause()->action, "cannot write");
    EXPECT_EQ(failure.cause()->reason, "Read-only file system");
  }
}

// Where the system's words would mislead, the table gives merv's own.
TEST(ErrnoFailures, SomeRowsSayTheCauseInWordsOfTheirOwn) {
  struct ReasonCase {
    Op operation;
    int error;
    const char* reason;
  };
  // The own words belong to the pair: EAGAIN has them on a write but keeps the system's text on a
  // read, and a printer has them for ENXIO but not for ENOENT.
  const ReasonCase cases[] = {
      {Op::Write, EAGAIN, "no reader takes the bytes"},
      {Op::Lock, EWOULDBLOCK, "in use by another run"},
      {Op::OpenPrinter, ENXIO, "no such device"},
      {Op::OpenPrinter, ENOENT, "No such file or directory"},
      {Op::Read, EAGAIN, "Resource temporarily unavailable"},
  };
  for (const ReasonCase& c : cases) {
    auto cause = errnoCause(c.operation, c.error, "LPT1:");
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->reason, c.reason);
  }
}

TEST(ErrnoFailures, TheActionNamesWhatWasBeingDone) {
  struct ActionCase {
    Op operation;
    const char* action;
  };
  // Lock shares its words with Create, and PrintByte with Write, so the message tells what the
  // user was after and not the inner call.
  const ActionCase cases[] = {
      {Op::OpenForReading, "cannot open"}, {Op::OpenRecordFile, "cannot open"},
      {Op::Create, "cannot create"},       {Op::Read, "cannot read"},
      {Op::Write, "cannot write"},         {Op::Close, "cannot close"},
      {Op::Lock, "cannot create"},         {Op::OpenPrinter, "cannot open"},
      {Op::PrintByte, "cannot write"},
  };
  for (const ActionCase& c : cases) {
    // ENOENT is used for each operation, so the action alone may change from row to row while the
    // reason stays the same.
    auto cause = errnoCause(c.operation, ENOENT, "A.DIR");
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->action, c.action);
    EXPECT_EQ(cause->reason, "No such file or directory");
  }
}

}  // namespace
}  // namespace merv
