/*
 * Holds the message of a refused load in a shared constant string, which copies of the exception
 * share.
 */
#include "framework/functioninfo/BoundedArchiveBook.h"

namespace Brio {

ArchiveLoadError::ArchiveLoadError(std::string message)
    : boost::archive::archive_exception(other_exception),
      mMessage(std::make_shared<const std::string>(std::move(message))) {}

const char* ArchiveLoadError::what() const noexcept {
    return mMessage->c_str();
}

}  // namespace Brio
