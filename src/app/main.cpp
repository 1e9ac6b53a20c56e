#include "datafiles.h"
#include "form1.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Before the first QSettings: they name the per-user settings file.
    QCoreApplication::setOrganizationName(u"Marrowfen"_s);
    QCoreApplication::setApplicationName(u"Dialgleaner"_s);
    QGuiApplication::setApplicationDisplayName(u"Dialgleaner"_s);
    QGuiApplication::setDesktopFileName(u"dialgleaner"_s);

    // Converter output lives here, readable by this user only, and goes with the folder when the program ends.
    QTemporaryDir workFolder(QDir::tempPath() + u"/dialgleaner-XXXXXX"_s);

    Form1 window(Form1::Setup{
        .converterProgram = Converter::locate(),
        .workFolder = workFolder.isValid() ? workFolder.path() : QString(),
        .dataFolders = defaultDataFolders(),
        .drawPercent = {},
    });
    window.Form_Load();
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), window.screen()->availableGeometry()));
    window.show();
    return app.exec();
}
