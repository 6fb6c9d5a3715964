// The preferences and session-properties sheets and the About window, opened from the real
// window's menus and driven as a user would: sliders, the pop-up, the folder dialogs.

#include "app/aboutwindow.h"
#include "app/environment.h"
#include "app/playlisteditor.h"
#include "app/playlisttablemodel.h"
#include "app/preferencessheet.h"
#include "app/sessionpropertiessheet.h"
#include "model/preferences.h"
#include "playback/audioplayer.h"
#include "playback/resttimer.h"
#include "playback/soundeffect.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::Window;

namespace {

class SettingsSheetsTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;

    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        QDir(media->path()).mkpath("Course/Unit 1");
        test::makeTone(media->filePath("Course/Unit 1/Lesson 1.mp3"), 1.5);
    }
    static void TearDownTestSuite() { delete media; }

    void SetUp() override
    {
        test::startWithoutStateOrSettings();
        Preferences::shared().removeDirectoryPrefix();
        w = std::make_unique<Window>();
        w->window.editor().addAndSelectFirst({QUrl::fromLocalFile(media->filePath("Course/Unit 1/Lesson 1.mp3"))});
        ASSERT_TRUE(test::waitUntil([&] { return w->playlist().currentEntry() != nullptr; }));
    }
    void TearDown() override
    {
        w.reset();
        Preferences::shared().removeDirectoryPrefix();
    }

    template <typename Sheet>
    Sheet *open(const char *command)
    {
        w->run(command);
        // A sheet closed before may still wait for its deletion.
        for (Sheet *sheet : w->window.findChildren<Sheet *>()) {
            if (sheet->isVisible() && sheet->windowModality() == Qt::WindowModal)
                return sheet;
        }
        return nullptr;
    }
    // Presses the sheet's Choose… button and answers the folder dialog.
    void choosePrefix(QDialog &sheet, const QString &folder)
    {
        sheet.findChild<QPushButton *>(QStringLiteral("choosePrefixButton"))->click();
        ASSERT_TRUE(test::waitUntil([&] { return w->answerFileDialog(QStringLiteral("choosePrefixDialog"), {folder}); }));
    }
    QString folderCell()
    {
        const QAbstractItemModel *model = w->view().tableView()->model();
        return model->index(0, PlaylistTableModel::DirectoryColumn).data().toString();
    }
    QString ageHeader()
    {
        return w->view().tableView()->model()->headerData(PlaylistTableModel::AgeColumn, Qt::Horizontal).toString();
    }

    std::unique_ptr<Window> w;
};

TEST_F(SettingsSheetsTest, PreferencesStoreEachChangeAsItHappens)
{
    PreferencesSheet *sheet = open<PreferencesSheet>("preferencesAction");
    ASSERT_NE(sheet, nullptr);
    // Nothing stored yet: a break of one minute, the bell at full volume, no prefix.
    QSlider *timer = sheet->timerDurationSlider();
    EXPECT_EQ(timer->value(), 1 * PreferencesSheet::timerStepsPerMinute);
    EXPECT_EQ(sheet->timerDurationText()->text(), QStringLiteral("Timer duration 1 minute"));
    EXPECT_EQ(sheet->restSoundVolumeSlider()->value(), sheet->restSoundVolumeSlider()->maximum());
    EXPECT_TRUE(sheet->directoryPrefixText()->text().isEmpty());
    // The drill: two passes, a pause as long as the phrase, no recording.
    EXPECT_EQ(sheet->drillRepeatsBox()->value(), 2);
    EXPECT_DOUBLE_EQ(sheet->drillPauseFactorBox()->value(), 1.0);
    EXPECT_FALSE(sheet->drillCompareBox()->isChecked());
    EXPECT_FALSE(sheet->drillCompareBox()->isHidden());

    sheet->drillRepeatsBox()->setValue(4);
    sheet->drillPauseFactorBox()->setValue(1.5);
    sheet->drillCompareBox()->setChecked(true);
    EXPECT_EQ(Preferences::shared().drillRepeats(), 4);
    EXPECT_DOUBLE_EQ(Preferences::shared().drillPauseFactor(), 1.5);
    EXPECT_TRUE(Preferences::shared().drillCompare());

    // The slider's fraction of a minute is kept; the text says whole minutes.
    timer->setValue(int(2.6 * PreferencesSheet::timerStepsPerMinute));
    EXPECT_DOUBLE_EQ(QSettings().value(Preferences::shared().timerDurationKey).toDouble(), 2.6);
    EXPECT_EQ(sheet->timerDurationText()->text(), QStringLiteral("Timer duration 2 minutes"));
    EXPECT_DOUBLE_EQ(RestTimer::durationMinutes(), 2.6) << "the rest arc reads another value";

    // Each change of the bell volume is stored and rung at the volume it gives.
    ASSERT_NE(sheet->restSound()->avplayer(), nullptr);
    const struct {
        float slider;
        float attenuation;
        float bell;
    } volumes[] = {{0.0f, 1.0f, 0.01f}, {0.5f, 0.5f, 0.1f}, {1.0f, 0.0f, 1.0f}};
    for (const auto &v : volumes) {
        SCOPED_TRACE(v.slider);
        sheet->restSound()->avplayer()->stop();
        sheet->restSoundVolumeSlider()->setValue(int(v.slider * PreferencesSheet::volumeSteps));
        EXPECT_FLOAT_EQ(QSettings().value(Preferences::shared().restSoundAttenuationKey).toFloat(), v.attenuation);
        EXPECT_NEAR(sheet->restSound()->avplayer()->volume(), v.bell, v.bell * 1e-4f);
        EXPECT_TRUE(sheet->restSound()->avplayer()->isPlaying());
    }

    // What is stored is what the sheet shows the next time.
    sheet->close();
    sheet = open<PreferencesSheet>("preferencesAction");
    ASSERT_NE(sheet, nullptr);
    timer = sheet->timerDurationSlider();
    EXPECT_EQ(timer->value(), int(2.6 * PreferencesSheet::timerStepsPerMinute));
    EXPECT_EQ(sheet->restSoundVolumeSlider()->value(), PreferencesSheet::volumeSteps);
    EXPECT_EQ(sheet->drillRepeatsBox()->value(), 4);
    EXPECT_DOUBLE_EQ(sheet->drillPauseFactorBox()->value(), 1.5);
    EXPECT_TRUE(sheet->drillCompareBox()->isChecked());
}

TEST_F(SettingsSheetsTest, TheSessionsPrefixAndTheDefaultKeepToTheirOwnPlaces)
{
    const QString course = media->filePath("Course");
    // Without a prefix the folder is the whole path, its leading slash included.
    EXPECT_EQ(folderCell(), media->filePath("Course/Unit 1/"));

    // The default prefix shortens the folder column at once.
    auto *preferences = open<PreferencesSheet>("preferencesAction");
    ASSERT_NE(preferences, nullptr);
    choosePrefix(*preferences, media->path());
    EXPECT_EQ(preferences->directoryPrefixText()->text(), media->path());
    EXPECT_EQ(folderCell(), QStringLiteral("Course/Unit 1/"));
    preferences->close();

    // The session's own prefix wins, and leaves the default as it was.
    auto *properties = open<SessionPropertiesSheet>("sessionPropertiesAction");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->prefixTextfield()->text(), media->path()) << "the default in force is shown";
    choosePrefix(*properties, course);
    EXPECT_EQ(w->playlist().ownDirectoryPrefix(), std::optional<QString>(course));
    EXPECT_EQ(QSettings().value(Preferences::shared().directoryPrefixKey).toString(), media->path());
    EXPECT_EQ(folderCell(), QStringLiteral("Unit 1/"));
    properties->close();

    // A new default does not override the session's prefix.
    preferences = open<PreferencesSheet>("preferencesAction");
    choosePrefix(*preferences, media->filePath("Course/Unit 1"));
    EXPECT_EQ(preferences->directoryPrefixText()->text(), media->filePath("Course/Unit 1"));
    EXPECT_EQ(folderCell(), QStringLiteral("Unit 1/"));
    preferences->close();

    // Clearing the session's prefix puts the default back in force.
    properties = open<SessionPropertiesSheet>("sessionPropertiesAction");
    properties->findChild<QPushButton *>(QStringLiteral("clearPrefixButton"))->click();
    EXPECT_FALSE(w->playlist().ownDirectoryPrefix());
    EXPECT_EQ(folderCell(), QString());
}

TEST_F(SettingsSheetsTest, SessionPropertiesShowTheFileAndTheAgeUnit)
{
    auto *sheet = open<SessionPropertiesSheet>("sessionPropertiesAction");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->sessionURLLabel()->text().isEmpty()) << "an untitled session has no file";
    ASSERT_FALSE(w->playlist().ownAgeUnits());
    EXPECT_EQ(sheet->agePopUpButton()->currentText(), QStringLiteral("Weeks"));
    EXPECT_EQ(sheet->agePopUpButton()->count(), 4);

    sheet->agePopUpButton()->setCurrentText(QStringLiteral("Days"));
    EXPECT_EQ(w->playlist().ownAgeUnits(), std::optional<AgeUnits>(AgeUnits::days));
    EXPECT_EQ(ageHeader(), QStringLiteral("Days"));

    // Closing counts as a change, even after only a look.
    w->playlist().setDirty(false);
    sheet->close();
    EXPECT_TRUE(w->playlist().isDirty());

    const QString session = media->filePath("Props.listra");
    w->run("saveAsSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w->saveAs(session); }));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(session); }));
    sheet = open<SessionPropertiesSheet>("sessionPropertiesAction");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sessionURLLabel()->text(), session);
    EXPECT_EQ(sheet->agePopUpButton()->currentText(), QStringLiteral("Days"));
}

TEST_F(SettingsSheetsTest, AboutShowsThePageWithTheVersion)
{
    w->run("aboutAction");
    const QList<AboutWindow *> shown = w->window.findChildren<AboutWindow *>();
    ASSERT_EQ(shown.size(), 1);
    AboutWindow *about = shown[0];
    // An ordinary window: the main window goes on working beside it, and asked again it comes
    // forward rather than a second one.
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowModality(), Qt::NonModal);
    EXPECT_FALSE(QApplication::activeModalWidget());
    w->run("aboutAction");
    EXPECT_EQ(w->window.findChildren<AboutWindow *>().size(), 1);
    const QString text = about->browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Version ") + Environment::version())) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("GNU General Public License")));
    EXPECT_TRUE(about->browser()->toHtml().contains(QLatin1String("qrc:/app/README.md")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/app/README.md")));

    EXPECT_EQ(AboutWindow::pageText(media->filePath("no-such-page.html"), Environment::version()), QStringLiteral("Listra"));
}

} // namespace
