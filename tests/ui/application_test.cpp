// The program as the desktop sees it: the icon its windows carry and the entry they name.
#include "support/fake_dialogs.h"
#include "ui/main_window.h"
#include "ui/qt_printing.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

TEST(Application, WindowCarriesKelposIconAtEverySizeTheThemeHas)
{
    TFakeDialogs dialogs;
    const ui::TMainWindow window{ dialogs };
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    std::vector<int> sizes;
    for (const QSize& size : icon.availableSizes()) {
        SCOPED_TRACE(size.width());
        EXPECT_EQ(size.width(), size.height());
        sizes.push_back(size.width());
        // A drawing, not an empty square: some pixels are opaque, others are not.
        const QImage image = icon.pixmap(size).toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        EXPECT_GT(opaque, 0);
        EXPECT_LT(opaque, image.width() * image.height());
    }
    std::ranges::sort(sizes);
    EXPECT_EQ(sizes, (std::vector<int>{ KELPO_ICON_SIZES }));
}

TEST(Application, AppIdIsTheNameOfTheDesktopEntry)
{
    const std::filesystem::path entry = std::filesystem::path(KELPO_DESKTOP_ENTRY_DIR)
        / (QGuiApplication::desktopFileName().toStdString() + ".desktop");
    EXPECT_TRUE(std::filesystem::is_regular_file(entry)) << entry;
}
