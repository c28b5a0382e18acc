#pragma once

#include "common/exceptions.h"

namespace common::exc {

// A caller cannot go on without a particular sink.
VX_DECLARE_EXCEPTION(InvalidSinkId);
VX_DECLARE_EXCEPTION(FileSinkOpenFileError);
VX_DECLARE_EXCEPTION(DirSinkOpenDirError);
VX_DECLARE_EXCEPTION(FileNotFoundException);
VX_DECLARE_EXCEPTION(FileOpenException);
VX_DECLARE_EXCEPTION(FileWriteException);

} // namespace common::exc
