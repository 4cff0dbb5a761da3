#include "platform/DesktopNotifications.h"

// Where the program is built without D-Bus (Windows), the notification area is the one way
// its alerts reach the user.
std::unique_ptr<DesktopNotifications> createSystemDesktopNotifications(const QString&, const NotificationPicture&)
{
    return nullptr;
}
