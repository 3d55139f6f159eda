// The one piece of the client's window URLs that the font table needs: the
// updater reads its own table from its resources at the same path.
#include "BaseWindow/WindowUrls.h"

QString getFontConfigPath()
{
    static const QString path = QStringLiteral(":/Qml/fontconfig.xml");
    return path;
}
