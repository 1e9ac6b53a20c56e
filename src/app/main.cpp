// SPDX-License-Identifier: GPL-3.0-or-later
#include "buildconfig.h"
#include "datafiles.h"
#include "dialogs.h"
#include "filenames.h"
#include "form1.h"
#include "signalwatcher.h"
#include "versiontext.h"
#include "windowarguments.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// QCoreApplication::arguments() would turn each byte of a name that is not valid UTF-8 into U+FFFD.
QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeFileName(QByteArray(argv[i])));
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv)
{
    // Help and version need no display: they are answered before the application looks for one.
    const WindowArguments early = WindowArguments::parse(argumentsOf(argc, argv), QString());
    if (early.action == WindowArguments::Action::Help) {
        print(stdout, WindowArguments::usage());
        return 0;
    }
    if (early.action == WindowArguments::Action::Version) {
        print(stdout, versionText(u"dialgleaner"_s));
        return 0;
    }

    QApplication app(argc, argv);
    // Qt's own options are gone from argv now.
    const WindowArguments arguments = WindowArguments::parse(argumentsOf(argc, argv), QDir::currentPath());
    if (arguments.action == WindowArguments::Action::UsageError) {
        print(stderr, u"dialgleaner: "_s + arguments.error + u'\n' + WindowArguments::usage());
        return 2;
    }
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
        .guidance = {.website = QStringLiteral(DIALGLEANER_WEBSITE), .helpFolders = defaultHelpFolders()},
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
    if (!arguments.paths.isEmpty())
        window.openPaths(arguments.paths);
    return app.exec();
}
