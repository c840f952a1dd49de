#include "WindowFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

// Sets an environment variable, or unsets it for nullopt, and puts back the
// value it had when the test is done.
class TEnvironment {
public:
    void Set(const char* name, const std::optional<QByteArray>& value)
    {
        if (!Saved.contains(name)) {
            Saved.insert(name,
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        }
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvironment()
    {
        for (auto it = Saved.cbegin(); it != Saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> Saved;
};

bool IsFifo(const QString& path)
{
    struct stat info;
    return ::lstat(LocalPath(path).c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// Where the start file lives, and start files that are no plain file.
class StartFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void livesWhereTheFreedesktopRulesSay_data();
    void livesWhereTheFreedesktopRulesSay();
    void startFileThatIsNoPlainFile_data();
    void startFileThatIsNoPlainFile();

private:
    QTemporaryDir Folder;
    QString Path(const QString& name) const { return Folder.filePath(name); }
};

void StartFileTest::livesWhereTheFreedesktopRulesSay_data()
{
    // Values of XDG_CONFIG_HOME and HOME ({F} is the test's folder; none
    // unsets), and the start file's folder, or none with what the user is told.
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("told");
    const QByteArray none = "(none)";
    const QString inHome = QStringLiteral("{F}/home/.config/kestrovane");
    row("XDG_CONFIG_HOME", QByteArray("{F}/config"), QByteArray("{F}/home"),
        QStringLiteral("{F}/config/kestrovane"), QString());
    row("HOME alone", none, QByteArray("{F}/home"), inHome, QString());
    row("XDG_CONFIG_HOME empty", QByteArray(), QByteArray("{F}/home"), inHome, QString());
    // A relative value is no value, not a folder below the current one.
    row("XDG_CONFIG_HOME relative", QByteArray("config"), QByteArray("{F}/home"), inHome,
        QString());
    const QString noHome = QStringLiteral(
        "No start file is kept: neither XDG_CONFIG_HOME nor HOME names an absolute folder.");
    row("no HOME", none, none, QString(), noHome);
    row("HOME relative", none, QByteArray("home"), QString(), noHome);
    row("HOME inside a file", none, QByteArray("{F}/plain/home"), QString(),
        QStringLiteral("No start file is kept: the folder {F}/plain/home/.config/kestrovane "
                       "cannot be made (Invalid filename)."));
}

// The start file is made where the rules say, and Open and Save As write
// it; without a usable folder for it the program says so once, keeps none
// and works as ever, the commands reporting nothing.
void StartFileTest::livesWhereTheFreedesktopRulesSay()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    QFETCH(QString, told);
    // A folder of this row's own, to see every folder that is made.
    const QTemporaryDir here;
    const QByteArray f = QFile::encodeName(here.path());
    const QString fText = here.path();
    const auto in = [&](const char* name) { return here.filePath(QString::fromLatin1(name)); };
    PutFile(in("plain"), "not a folder");
    const QString set = in("pair.ulv");
    WriteSetFile(set, PairSet(2.0L));
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(here.path()));
    const std::shared_ptr<void> back(nullptr, [&](void*) { QDir::setCurrent(current); });
    // / would be Qt's home without HOME; nothing may appear there.
    const bool rootHadConfig = QFileInfo::exists(QStringLiteral("/.config/kestrovane"));

    TEnvironment environment;
    const auto value = [&](QByteArray v) {
        return v == "(none)" ? std::nullopt : std::optional(v.replace("{F}", f));
    };
    environment.Set("XDG_CONFIG_HOME", value(configHome));
    environment.Set("HOME", value(home));
    folder.replace(QStringLiteral("{F}"), fText);
    told.replace(QStringLiteral("{F}"), fText);

    TDialogScript script;
    const QString copy = in("copy.ulv");
    script.OpenAnswers << set;
    script.SaveAnswers << copy;
    TWindow window;
    QCOMPARE(window.Document().StartFilePath,
        folder.isEmpty() ? QString() : folder + QStringLiteral("/Start.048"));
    window.Action("Open1")->trigger();
    window.Action("Saveas1")->trigger();
    QCOMPARE(script.Errors, QStringList());
    QCOMPARE(script.Informations, told.isEmpty() ? QStringList() : QStringList { told });
    QCOMPARE(window.Listing().Cell(1, 6), QStringLiteral("2"));
    QVERIFY(QFileInfo::exists(copy));
    if (!folder.isEmpty()) {
        QCOMPARE(FileBytes(folder + QStringLiteral("/Start.048")),
            std::optional(QFile::encodeName(copy)));
    }
    // Only the start file's folder was made, none in the current folder.
    QStringList made { QStringLiteral("copy.ulv"), QStringLiteral("pair.ulv"),
        QStringLiteral("plain") };
    if (!folder.isEmpty()) made << folder.mid(fText.size() + 1).section(u'/', 0, 0);
    made.sort();
    QCOMPARE(
        QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), made);
    if (!rootHadConfig) QVERIFY(!QFileInfo::exists(QStringLiteral("/.config/kestrovane")));
}

void StartFileTest::startFileThatIsNoPlainFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("figureMode");
    QTest::addColumn<QString>("fName");
    QTest::addColumn<QString>("error");
    // The start file cannot be read, and no file can be made in its place.
    row("a FIFO", QStringLiteral("fifo"), true, QStringLiteral("File Name"),
        QStringLiteral("Cannot create the start file {S}: File access denied."));
    // Endless zeros name no set: the spiral, without reading them all.
    row("/dev/zero", QStringLiteral("zeros"), true, QStringLiteral("File Name"), QString());
    // The set it names is a FIFO: the easy square stands in for it.
    row("naming a FIFO", QStringLiteral("names fifo"), false, QStringLiteral("The easy square"),
        QString());
}

// Start-up never waits for a FIFO's writer, nor reads a device without end.
void StartFileTest::startFileThatIsNoPlainFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString start = DefaultStartFilePath();
    QFile::remove(start);
    const QString fifo = Path(QStringLiteral("pipe.ulv"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(LocalPath(fifo).c_str(), 0644), 0);
    if (kind == QStringLiteral("fifo")) QCOMPARE(::mkfifo(LocalPath(start).c_str(), 0644), 0);
    if (kind == QStringLiteral("zeros")) QVERIFY(QFile::link(QStringLiteral("/dev/zero"), start));
    if (kind == QStringLiteral("names fifo")) PutStartFile(QFile::encodeName(fifo));

    TDialogScript script;
    TWindow window;
    QTEST(window.World().FigureMode, "figureMode");
    QTEST(window.Field("FName")->text(), "fName");
    error.replace(QStringLiteral("{S}"), start);
    QCOMPARE(script.Errors, error.isEmpty() ? QStringList() : QStringList { error });
    if (kind == QStringLiteral("fifo")) QVERIFY(IsFifo(start));
    QFile::remove(start);
}

QTEST_MAIN(StartFileTest)
#include "StartFileTest.moc"
