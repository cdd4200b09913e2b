/*
 * Returns the theme's icon named AppId, or one built from every file in the built-in :/appicon
 * folder.
 */
#include "ui/app/AppIcon.h"

#include <QDir>

QIcon AppIcon() {
    Q_INIT_RESOURCE(appicon);
    QIcon builtIn;
    const QDir sizes(QStringLiteral(":/appicon"));
    for (const QString &name : sizes.entryList(QDir::Files))
        builtIn.addFile(sizes.filePath(name));
    return QIcon::fromTheme(QLatin1String(AppId), builtIn);
}
