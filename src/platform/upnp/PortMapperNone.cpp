// Built without the UPnP library: there is no port mapper, and the program says so where it
// would have opened ports.
#include "platform/PortMapper.h"

std::unique_ptr<PortMapper> createSystemPortMapper()
{
    return nullptr;
}
