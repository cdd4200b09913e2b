// The window icon: the one installed in the desktop's icon theme under the application id, or
// the same picture built in when the theme has none.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ui/app/AppIcon.h"

namespace {
// The icon lookup sees only the themes in one folder while this lives.
class ThemeFolder {
public:
    explicit ThemeFolder(const QString &path)
        : savedPaths_(QIcon::themeSearchPaths()), savedName_(QIcon::themeName()) {
        QIcon::setThemeSearchPaths({path});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    ~ThemeFolder() {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedName_);
    }

private:
    QStringList savedPaths_;
    QString savedName_;
};

// Pixmaps hold premultiplied pixels, so both sides of a comparison are taken that way.
QImage Premultiplied(const QImage &image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
}  // namespace

TEST(AppIcon, WithoutAThemeIconTheInstalledPictureIsBuiltIn) {
    QTemporaryDir themes;
    ThemeFolder folder(themes.path());
    const QIcon icon = AppIcon();
    // Each size a panel or title bar asks for is drawn for that size, not scaled from another.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QString installed =
            QStringLiteral(DORV_ICON_THEME_DIR "/%1x%1/apps/").arg(size) + AppId + ".png";
        const QImage expected(installed);
        ASSERT_FALSE(expected.isNull()) << installed.toStdString();
        EXPECT_EQ(Premultiplied(icon.pixmap(size).toImage()), Premultiplied(expected));
    }
}

TEST(AppIcon, AnInstalledThemeIconIsPreferred) {
    QTemporaryDir themes;
    QDir root(themes.path());
    ASSERT_TRUE(root.mkpath("hicolor/48x48/apps"));
    QFile index(root.filePath("hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
        "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    index.close();
    QImage blue(48, 48, QImage::Format_RGBA8888);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(root.filePath(QStringLiteral("hicolor/48x48/apps/") + AppId + ".png")));

    ThemeFolder folder(themes.path());
    EXPECT_EQ(Premultiplied(AppIcon().pixmap(48).toImage()), Premultiplied(blue));
}
