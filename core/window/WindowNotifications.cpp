// The program's one notifications object (WindowNotifications.h).
#include "WindowNotifications.h"

WindowNotifications& windowNotifications()
{
    static WindowNotifications notifications;
    return notifications;
}
