#include "datafiles.h"
#include "dialogs.h"
#include "form1.h"
#include "signalwatcher.h"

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

    // A logout or a kill asks politely first: the window then closes as the user would close it, so a run stops
    // and the work folder goes. Watching starts before the folder exists, so no signal can leave it behind.
    SignalWatcher stopSignals;

    // Converter output lives here, readable by this user only, and goes with the folder when the program ends.
    QTemporaryDir workFolder(QDir::tempPath() + u"/dialgleaner-XXXXXX"_s);

    Form1 window(Form1::Setup{
        .converterProgram = Converter::locate(),
        .readerProgram = DocumentReader::locateWorker(),
        .workFolder = workFolder.isValid() ? workFolder.path() : QString(),
        .dataFolders = defaultDataFolders(),
        .drawPercent = {},
    });
    // A box may be open, even before the window is shown (a start-up error report): it is closed first, or the
    // program would wait for it and the signal would be lost.
    QObject::connect(&stopSignals, &SignalWatcher::arrived, &window, [&window] {
        Dialogs::closeAllForExit();
        window.close();
    });
    window.Form_Load();
    if (SignalWatcher::firstSignal() != 0)
        return 0;
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), window.screen()->availableGeometry()));
    window.show();
    return app.exec();
}
