#include "app/form1.h"

#include "app/module1.h"
#include "image/bmploader.h"
#include "image/compressor.h"
#include "image/form2.h"
#include "image/form3.h"
#include "image/importwindow.h"
#include "kit/controls.h"
#include "kit/twips.h"
#include "kit/uifonts.h"
#include "kit/widgetreporter.h"
#include "link/portmap.h"
#include "link/protocol.h"
#include "link/serialcontrol.h"
#include "registers/registerwindows.h"
#include "tavikversion.h"
#include "text/form5.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdlib>

namespace tavik {

namespace {

// Client area of the window, in twips.
constexpr int ClientWidth = 5004;
constexpr int ClientHeight = 4644;

// The spinner's range, in the address's own terms.
constexpr int AddressMax = 255;

// The local files among dropped items.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

Form1::Form1(Module1 &m, SerialControl *control, QWidget *parent)
    : QWidget(parent, FixedWindowFlags)
    , m_module(m)
    , m_control(control)
    , m_reporter(std::make_unique<WidgetReporter>(this))
    , m_registerWindows(std::make_unique<RegisterWindows>(m.link, m.image.filepath()))
{
    setUpWindow(this, "Form1", QStringLiteral("TAVIK Image Download Utility"),
                twipsSize(ClientWidth, ClientHeight), WindowBorder::Fixed);
    // The controls stand in the area under the menu bar, which has the client area's size.
    m_client = new QWidget(this);
    m_client->setFixedSize(twipsSize(ClientWidth, ClientHeight));
    buildControls();
    buildMenu();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_client);
    setFixedSize(m_client->width(), m_client->height() + m_menuBar->sizeHint().height());
    // A picture dropped anywhere on the window goes to the import window, not into a box.
    setAcceptDrops(true);
    for (QLineEdit *box : m_client->findChildren<QLineEdit *>())
        box->setAcceptDrops(false);
    centreOnScreen(this);

    if (m_control && !m_control->parent())
        m_control->setParent(this);
    m_module.link.setControl(m_control);
    m_module.link.setHost(this);
    doports();

    connect(&m_module.image, &ImageDocument::bitmapLoaded, this, &Form1::showBitmap);
    connect(&m_module.image, &ImageDocument::compressed, this,
            [this](qint32 complen) { Label5->setText(compressedSizeLine(complen)); });

    // The register windows join the closing order as they are loaded.
    RegisterWindows *windows = m_registerWindows.get();
    connect(windows, &RegisterWindows::registerWindowLoaded, this,
            [this](QWidget *w) { setOtherWindow(OtherWindow::Form4, w); });
    connect(windows, &RegisterWindows::fileChooserOpened, this,
            [this](QWidget *w) { setOtherWindow(OtherWindow::Form6, w); });
    connect(windows, &RegisterWindows::slideShowLoaded, this,
            [this](QWidget *w) { setOtherWindow(OtherWindow::Form7, w); });
}

Form1::~Form1()
{
    // Before anything it reaches here goes.
    delete otherWindow(OtherWindow::Import);
    if (m_module.link.host() == this)
        m_module.link.setHost(nullptr);
}

void Form1::buildControls()
{
    bmpFrame =
        frame(m_client, "bmpFrame", QStringLiteral("BMP filename"), twipsRect(60, 60, 3432, 1992));
    Command1 =
        button(bmpFrame, "Command1", QStringLiteral("File..."), twipsRect(180, 240, 795, 315));
    connect(Command1, &QPushButton::clicked, this, &Form1::chooseBitmap);
    Text1 =
        textBox(bmpFrame, "Text1", QString(), twipsRect(1080, 240, 2172, 315), bmpFrame->title());
    Text1->setEnabled(false);
    // The box shows the end of a long path; the pointer over it shows the whole of it.
    connect(Text1, &QLineEdit::textChanged, Text1, &QWidget::setToolTip);
    Label1 = label(bmpFrame, "Label1", QStringLiteral("Image Attributes"),
                   twipsRect(120, 600, 3192, 192), Qt::AlignHCenter);
    Label2 = label(bmpFrame, "Label2", QStringLiteral("None"), twipsRect(120, 840, 3192, 192),
                   Qt::AlignHCenter);
    // A one-pixel line in the text colour, from 100,1080 to 3320,1080.
    Line1 = place(new QFrame(bmpFrame), "Line1",
                  QRect(twips(100), twips(1080), twips(3320) - twips(100) + 1, 1), defaultFont());
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setLineWidth(1);
    Command6 = button(bmpFrame, "Command6", QStringLiteral("Compress Data"),
                      twipsRect(240, 1320, 1092, 492));
    Label6 = label(bmpFrame, "Label6", QStringLiteral("Compressed to:"),
                   twipsRect(1440, 1200, 1812, 252));
    Label5 = label(bmpFrame, "Label5", QStringLiteral("0 Bytes"), twipsRect(1440, 1440, 1932, 252));
    Check1 = place(new QCheckBox(QStringLiteral("Use compressed data."), bmpFrame), "Check1",
                   twipsRect(1440, 1680, 1932, 192), defaultFont());
    // Clicks only: the chooser unticks the box for a new bitmap without compressing.
    connect(Command6, &QPushButton::clicked, this, &Form1::compressData);
    connect(Check1, &QCheckBox::clicked, this, &Form1::compressData);

    imageFrame =
        frame(m_client, "imageFrame", QStringLiteral("Image"), twipsRect(3600, 60, 1335, 1275));
    // The chosen bitmap, stretched to fill without keeping its aspect ratio.
    Image1 = place(new QLabel(imageFrame), "Image1", twipsRect(120, 300, 1095, 795), defaultFont());
    Image1->setScaledContents(true);

    addressFrame = frame(m_client, "addressFrame", QStringLiteral("Address"),
                         twipsRect(3600, 1440, 1332, 612));
    Text6 = textBox(addressFrame, "Text6", QStringLiteral("0"), twipsRect(240, 240, 372, 288),
                    addressFrame->title());
    // The address spinner: 255 at its top, 0 at its bottom, the up arrow raising it by one.
    VScroll1 = spinner(addressFrame, "VScroll1", twipsRect(840, 240, 252, 300), AddressMax, 0,
                       addressFrame->title());
    connect(VScroll1, &QScrollBar::valueChanged, this, &Form1::spinnerMoved);

    portFrame =
        frame(m_client, "portFrame", QStringLiteral("Port"), twipsRect(60, 2160, 4872, 672));
    m_portOptions = new QButtonGroup(this);
    const int optionLefts[] = {240, 1440, 2640, 3720};
    const char *optionNames[] = {"Option1", "Option2", "Option3", "Option4"};
    QRadioButton **options[] = {&Option1, &Option2, &Option3, &Option4};
    for (int i = 0; i < 4; ++i) {
        auto *o = place(new QRadioButton(portName(i + 1), portFrame), optionNames[i],
                        twipsRect(optionLefts[i], 300, 855, 195), boldFont());
        m_portOptions->addButton(o, i + 1);
        *options[i] = o;
    }
    connect(m_portOptions, &QButtonGroup::idClicked, this, &Form1::portOptionClicked);

    eepromFrame = frame(m_client, "eepromFrame", QStringLiteral("EEprom Add"),
                        twipsRect(60, 3120, 1395, 615));
    Text2 = textBox(eepromFrame, "Text2", QStringLiteral("0"), twipsRect(180, 240, 1035, 285),
                    eepromFrame->title());

    displayFrame = frame(m_client, "displayFrame", QStringLiteral("Display Add"),
                         twipsRect(60, 3900, 1395, 615));
    Text3 = textBox(displayFrame, "Text3", QStringLiteral("0"), twipsRect(180, 240, 1035, 285),
                    displayFrame->title());

    Command2 = button(m_client, "Command2", QStringLiteral("Send image to EEprom"),
                      twipsRect(1920, 2880, 3012, 252));
    Command3 = button(m_client, "Command3", QStringLiteral("Transfer image to display"),
                      twipsRect(1920, 3120, 3012, 252));
    Command4 = button(m_client, "Command4", QStringLiteral("Modify Registers"),
                      twipsRect(1920, 3360, 3012, 252));
    Command5 = button(m_client, "Command5", QStringLiteral("Character set"),
                      twipsRect(1920, 3600, 3012, 252));
    for (QPushButton *b : {Command2, Command3, Command4, Command5})
        b->setEnabled(false);
    connect(Command2, &QPushButton::clicked, this, &Form1::sendImage);
    connect(Command3, &QPushButton::clicked, this, &Form1::transferImage);
    connect(Command4, &QPushButton::clicked, this, &Form1::modifyRegisters);
    connect(Command5, &QPushButton::clicked, this, &Form1::characterSet);

    blockSizeFrame = frame(m_client, "blockSizeFrame", QStringLiteral("Block Size"),
                           twipsRect(1920, 3900, 1875, 615));
    Label3 = label(blockSizeFrame, "Label3", QStringLiteral("X:"), twipsRect(180, 300, 255, 195),
                   Qt::AlignLeft, boldFont());
    Text4 =
        textBox(blockSizeFrame, "Text4", QString(), twipsRect(480, 240, 435, 285), Label3->text());
    Label4 = label(blockSizeFrame, "Label4", QStringLiteral("Y:"), twipsRect(1020, 300, 255, 195),
                   Qt::AlignLeft, boldFont());
    Text5 =
        textBox(blockSizeFrame, "Text5", QString(), twipsRect(1260, 240, 435, 285), Label4->text());
    // A block may be 65536 wide or high: five digits, which the default font fits in these boxes
    // only without their inner margins, and then barely. The narrow face shows them whole.
    for (QLineEdit *box : {Text4, Text5}) {
        box->setFont(narrowFont());
        box->setTextMargins(-1, 0, -1, 0);
    }
}

void Form1::buildMenu()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setAccessibleName(QStringLiteral("Menu bar"));
    // The menus are ours: the platform's menu font, not the form's.
    m_menuBar->setFont(QFont());
    const auto menu = [this](const char *name, const QString &title) {
        QMenu *m = m_menuBar->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->setAccessibleName(QString(title).remove(u'&'));
        return m;
    };
    const auto item = [](QMenu *m, const char *name, const QString &text) {
        QAction *a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };

    QMenu *file = menu("fileMenu", QStringLiteral("&File"));
    connect(item(file, "openBitmapAction", QStringLiteral("&Open bitmap...")), &QAction::triggered,
            this, &Form1::chooseBitmap);
    connect(item(file, "importAction", QStringLiteral("&Import picture...")), &QAction::triggered,
            this, [this] { importPicture(); });
    file->addSeparator();
    QAction *quit = item(file, "quitAction", QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    // Enabled in step with their buttons.
    QMenu *module = menu("moduleMenu", QStringLiteral("&Module"));
    m_modifyRegistersAction =
        item(module, "modifyRegistersAction", QStringLiteral("&Modify Registers"));
    m_characterSetAction = item(module, "characterSetAction", QStringLiteral("&Character set"));
    connect(m_modifyRegistersAction, &QAction::triggered, this, &Form1::modifyRegisters);
    connect(m_characterSetAction, &QAction::triggered, this, &Form1::characterSet);
    for (QPushButton *b : {Command4, Command5})
        b->installEventFilter(this);
    m_modifyRegistersAction->setEnabled(Command4->isEnabled());
    m_characterSetAction->setEnabled(Command5->isEnabled());

    QMenu *help = menu("helpMenu", QStringLiteral("&Help"));
    connect(item(help, "aboutAction", QStringLiteral("&About")), &QAction::triggered, this,
            &Form1::about);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (watched == Command4)
            m_modifyRegistersAction->setEnabled(Command4->isEnabled());
        else if (watched == Command5)
            m_characterSetAction->setEnabled(Command5->isEnabled());
    }
    return QWidget::eventFilter(watched, event);
}

QRadioButton *Form1::portOption(int n) const
{
    return qobject_cast<QRadioButton *>(m_portOptions->button(n));
}

void Form1::doports()
{
    for (QAbstractButton *o : m_portOptions->buttons())
        o->setEnabled(false);

    // Only whether the list can be read matters; its contents are not used here.
    QStringList ports;
    if (!readSerialPortList(&ports)) {
        showMessageBox(this, QStringLiteral("The list of serial ports cannot be read. "
                                            "TAVIK Image Download Utility ends."));
        std::exit(EXIT_FAILURE);
    }
    updatePortTooltips();

    // While the port is open the port number cannot change; the options stay greyed.
    if (m_module.link.portOpen())
        return;

    const int n = m_module.link.commport;
    if (n < 1 || n > 4) {
        m_portOptions->setExclusive(false);
        for (QAbstractButton *o : m_portOptions->buttons())
            o->setChecked(false);
        m_portOptions->setExclusive(true);
        return;
    }
    QRadioButton *option = portOption(n);
    option->setChecked(true);
    option->setEnabled(true);
    if (m_control)
        m_control->setPortNumber(n);
}

void Form1::updatePortTooltips()
{
    // The mapping is read afresh, so an adapter plugged in since the last search shows up.
    for (int n = 1; n <= 4; ++n) {
        const QString device = deviceForPort(n);
        portOption(n)->setToolTip(
            device.isEmpty() ? QStringLiteral("No serial port is mapped to %1").arg(portName(n))
                             : QStringLiteral("%1 is %2").arg(portName(n), device));
    }
}

void Form1::portOptionClicked(int n)
{
    // Also while the port is open: the control keeps the number for its next opening.
    if (m_control)
        m_control->setPortNumber(n);
    m_module.link.commport = quint8(n);
}

void Form1::spinnerMoved()
{
    Text6->setText(QStringLiteral(" ") + QString::number(addressSpinnerValue()));
}

int Form1::addressSpinnerValue() const
{
    return spinnerValue(VScroll1);
}

void Form1::enableModuleButtons()
{
    m_moduleFound = true;
    Command4->setEnabled(true);
    Command5->setEnabled(true);
}

void Form1::enableImageButtons()
{
    Command2->setEnabled(true);
    Command3->setEnabled(true);
}

void Form1::chooseBitmap()
{
    // A chooser that has been closed is on its way out; the next one starts afresh.
    QWidget *chooser = otherWindow(OtherWindow::Form2);
    if (!chooser || !chooser->isVisible()) {
        chooser = new Form2(m_module.image);
        // Nothing of it outlives the main window.
        connect(this, &QObject::destroyed, chooser, &QObject::deleteLater);
        setOtherWindow(OtherWindow::Form2, chooser);
        chooser->show();
        return;
    }
    chooser->raise();
    chooser->activateWindow();
}

void Form1::importPicture(const QString &path)
{
    auto *open = qobject_cast<ImportWindow *>(otherWindow(OtherWindow::Import));
    if (!open || open->isClosed()) {
        // The main window deletes it with itself: it reaches the main window to the end.
        open = new ImportWindow(m_module.link, *this);
        setOtherWindow(OtherWindow::Import, open);
        open->open();
        if (open->isClosed())
            return;
    } else {
        open->show();
        open->raise();
        open->activateWindow();
    }
    if (!path.isEmpty())
        open->openPicture(path);
}

QString Form1::aboutText() const
{
    // The manual is the README: installed with the package, or beside the sources of this build.
    QStringList manuals;
    for (const QString &readme : {QStringLiteral(TAVIK_DOC_DIR "/README.md"),
                                  QStringLiteral(TAVIK_SOURCE_DIR "/README.md")}) {
        if (QFileInfo(readme).isFile())
            manuals << QDir::toNativeSeparators(readme);
    }
    const QString manual =
        manuals.isEmpty() ? QStringLiteral("The manual is the README.md of the utility's sources.")
                          : QStringLiteral("The manual is %1.").arg(manuals.first());
    return QStringLiteral("TAVIK Image Download Utility, version %1.\n\n%2\nThe command line and "
                          "the simulator have manual pages: man tavikctl, man tavik-sim.")
        .arg(QLatin1String(Version), manual);
}

void Form1::about()
{
    showMessageBox(this, aboutText());
}

void Form1::compressData()
{
    // The compressed-size line follows the document's signal.
    compressimage(m_module.image);
}

void Form1::showBitmap(const QString &path)
{
    Text1->setText(path);
    if (m_importedPreview.isNull())
        showBitmapPreview(Image1, path);
    else
        Image1->setPixmap(QPixmap::fromImage(m_importedPreview));
    const BmpImage &image = m_module.image.bmpdata();
    Label2->setText(attributeLine(image));
    // The block that the display transfer copies: RowBytes bytes wide, Height rows high.
    Text4->setText(QString::number(image.RowBytes));
    Text5->setText(QString::number(image.Height));
    enableImageButtons();
    // The stream in compdata belongs to the image before. Unticking here is no click of the
    // user's, so it does not compress.
    Check1->setChecked(false);
    Label5->setText(QStringLiteral("0 Bytes"));
}

void Form1::setPortCaption(const QString &text)
{
    portFrame->setTitle(text);
}

void Form1::showMainWindow()
{
    show();
    raise();
    activateWindow();
}

ImageBoxes Form1::imageBoxes() const
{
    return ImageBoxes{Text2->text(), Text3->text(), Text4->text(), Text5->text(),
                      Check1->isChecked()};
}

void Form1::withActionsLocked(const std::function<void()> &exchange)
{
    const std::array<QPushButton *, 4> actions = {Command2, Command3, Command4, Command5};
    std::array<bool, 4> enabled{};
    // Disabling the focused button hands the focus on down the chain; it comes back afterwards,
    // so the next key does not overwrite a box the user never chose.
    const QPointer<QWidget> focus = focusWidget();
    for (size_t i = 0; i < actions.size(); ++i) {
        enabled[i] = actions[i]->isEnabled();
        actions[i]->setEnabled(false);
    }
    exchange();
    for (size_t i = 0; i < actions.size(); ++i)
        actions[i]->setEnabled(enabled[i]);
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

Outcome Form1::sendImage()
{
    // The box's state at the moment of the click decides between the stream and the rows.
    const ImageBoxes boxes = imageBoxes();
    Outcome outcome = Outcome::NotStarted;
    withActionsLocked([&] {
        UploadReporter upload(
            reporter(), [this](QWidget *window) { setOtherWindow(OtherWindow::Form3, window); });
        outcome = sendimage(m_module.link, m_module.image, boxes, upload);
    });
    return outcome;
}

Outcome Form1::transferImage()
{
    const ImageBoxes boxes = imageBoxes();
    Outcome outcome = Outcome::NotStarted;
    withActionsLocked([&] { outcome = transferimage(m_module.link, boxes, reporter()); });
    return outcome;
}

bool Form1::moduleFound() const
{
    return m_moduleFound;
}

RegisterBoxes *Form1::loadedColourBoxes()
{
    return m_registerWindows->registerWindow() ? m_registerWindows.get() : nullptr;
}

void Form1::loadPicture(const BmpImage &image, const QString &path, const QImage &preview)
{
    // showBitmap, following the document, shows this picture instead of reading the file at
    // path, which holds the picture before its conversion.
    m_importedPreview = preview;
    m_module.image.setBitmap(image, path);
    m_importedPreview = QImage();
}

Outcome Form1::sendAndShow(const Placement &placement)
{
    Text3->setText(QString::number(placement.displayAddress));
    Text4->setText(QString::number(placement.blockWidth));
    Text5->setText(QString::number(placement.blockHeight));
    const Outcome sent = sendImage();
    if (sent != Outcome::Done)
        return sent;
    return transferImage();
}

Reporter &Form1::reporter()
{
    return *m_reporter;
}

void Form1::modifyRegisters()
{
    m_registerWindows->showRegisterWindow();
}

void Form1::characterSet()
{
    auto *open = qobject_cast<Form5 *>(otherWindow(OtherWindow::Form5));
    if (open && !open->isClosed()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto *window =
        new Form5(m_module.link, [this]() -> RegisterBoxes & { return registerBoxes(); });
    setOtherWindow(OtherWindow::Form5, window);
    window->open();
}

RegisterBoxes &Form1::registerBoxes()
{
    return *m_registerWindows;
}

void Form1::setOtherWindow(OtherWindow which, QWidget *window)
{
    m_otherWindows[size_t(which)] = window;
}

QWidget *Form1::otherWindow(OtherWindow which) const
{
    return m_otherWindows[size_t(which)];
}

QString Form1::addressText() const
{
    return Text6->text();
}

bool Form1::mainWindowVisible() const
{
    return isVisible();
}

void Form1::refused()
{
    QApplication::beep();
    Q_EMIT exchangeRefused();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The import window; then Form2, Form3, Form4 (which closes Form7 with itself), Form5, Form6,
    // then Form7 when it was loaded hidden without Form4. Windows never loaded are skipped.
    for (const QPointer<QWidget> &window : m_otherWindows) {
        if (window)
            window->close();
    }
    // Ends a wait still running under an exchange and closes the port; that exchange then ends
    // without further messages.
    m_module.link.abort();
    event->accept();
    Q_EMIT programEnds();
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    importPicture(files.first());
}

} // namespace tavik
