#pragma once

#include "PageRegistry.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPixmap>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class MyObserver;

// The one top-level window: menus, tool bar, the strip of live values, the
// MDI area holding every page, the status bar with the connection state, and
// project files that save and restore the open pages.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    QAction *action(const QString &objectName) const;
    QLabel *statusLabel() const { return m_statusLabel; }
    QLineEdit *liveValueField(int i) const { return m_valueFields.value(i); }
    QComboBox *liveUnitBox(int i) const { return m_unitBoxes.value(i); }
    QPushButton *workModeButton() const { return m_pushButtonWorkMode; }
    QPushButton *warningWordButton() const { return m_pushButtonWarningWord; }
    QToolButton *connectButton() const { return m_connectButton; }

    // Finds a sub-window by its title; restores, shows and activates it.
    bool activateExistingSubWindow(const QString &title);
    QMdiSubWindow *getSubWindowByActionName(const QString &actionName) const;
    QString getActionNameBySubWindow(QMdiSubWindow *subWindow) const;

    // Project files (.zp): the window, the open pages and the table contents
    // (ProjectFile). Entries whose names are not plain names are refused and
    // listed in refusedEntries; the rest of the project still opens.
    bool saveProject(const QString &path);
    bool openProject(const QString &path, QStringList *refusedEntries = nullptr);
    // Closes every sub-window; single-instance pages are kept.
    void closeAllSubWindows();

    // Opens the page registered under an action name, or activates the
    // sub-window of that title when one is open already; returns the
    // sub-window shown, null when no page is registered.
    QMdiSubWindow *openPage(const QString &actionName);
    const PageRegistry &pages() const { return m_pages; }
    // Moves a sub-window into the visible MDI area, shrinking it where it is
    // larger, so that no page opens partly off-screen.
    void placeInsideArea(QMdiSubWindow *sub);

signals:
    void sigConnectClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public slots:
    void updateConnectionState();
    void on_actionCommSetting_triggered();
    void updateErrorState(uint od, QString strData);
    void registerOD();
    void dealReceiveData(uint od, QString strData, bool isReadSuccess = true);
    // A write refused before anything was sent, shown in the status bar.
    void showWriteRefused(uint od, QString text, QString reason);
    void on_actionChinese_triggered();
    void on_actionEnglish_triggered();
    void on_actionNew_triggered();
    void on_actionOpen_triggered();
    void on_actionSave_triggered();
    void on_actionSwitchMode_triggered();
    void insertSubWindowToActionHash(QMdiSubWindow *subWindow, QString actionName);
    void updateStatusBar();
    void changeLanguage();
    void switchMode(bool isDevMode);
    void changeDat(QString strDatFilePath);

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildCentralArea();
    void retranslate();
    void prepareTemporaryFolder();
    // Titles and texts of the open pages, after a language or database change.
    void retranslatePages();
    // Takes a single-instance page out of its sub-window, keeping the page.
    void releaseSingleInstancePage(QMdiSubWindow *sub);
    QString askProjectPath(bool forSaving);
    void setErrorDisplayIcon(const char *picture);
    void forgetErrorState(uint od);

    PageRegistry m_pages;
    QHash<QString, QAction *> m_actions;
    QList<QPair<QAction *, QByteArray>> m_actionTexts; // action and its English source text
    QList<QPair<QMenu *, QByteArray>> m_menuTitles;
    QToolBar *m_toolBar = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    QPushButton *m_pushButtonWorkMode = nullptr;
    QPushButton *m_pushButtonWarningWord = nullptr;
    QList<QLabel *> m_valueLabels;
    QList<QLineEdit *> m_valueFields;
    QList<QComboBox *> m_unitBoxes;
    QToolButton *m_connectButton = nullptr;
    QToolButton *m_writeSettingsButton = nullptr;
    QToolButton *m_readSettingsButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    MyObserver *m_observer = nullptr;
    QPixmap m_startPicture;
    QString m_errorDisplayPicture = QStringLiteral("gray");
    QHash<QMdiSubWindow *, QString> m_subWindowToActionName;
    QHash<QString, QMdiSubWindow *> m_actionNameToSubWindow;

    // The objects of the four live value fields, in strip order.
    const QList<quint32> m_liveValueODs{0x604100, 0x606400, 0x606C00, 0x607800};
    const QList<quint32> m_monitorODs{0x604100, 0x606300, 0x606400, 0x606C00, 0x607800};
    const QList<quint32> m_stateODs{0x260100, 0x260200, 0x260501, 0x260504, 0x606100, 0x268000};
};
