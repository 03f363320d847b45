#include "image/importwindow.h"

#include "common/safefile.h"
#include "image/colours.h"
#include "kit/controls.h"
#include "kit/pictureview.h"
#include "kit/widgetreporter.h"
#include "kit/windowuse.h"
#include "registers/registerboxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace tavik {

namespace {

// Where the depth chosen last is kept: the utility's own settings, this window's group.
const QString DepthKey = QStringLiteral("import/depth");

QSettings settingsStore()
{
    return QSettings(QSettings::UserScope, QStringLiteral("tavik"), QStringLiteral("tavik"));
}

// Why a picture was not converted, in the sizes line and in a message box.
QString conversionRefusal(const ConvertedPicture &converted)
{
    return QStringLiteral("The picture cannot be converted: %1.").arg(converted.refusal);
}

// A combo box of named choices, each carrying its value.
QComboBox *choices(QWidget *parent, const char *name, const QString &accessibleName,
                   const QList<std::pair<QString, int>> &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    return box;
}

QSpinBox *numberBox(QWidget *parent, const char *name, const QString &accessibleName, int min,
                    int max, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    box->setRange(min, max);
    box->setValue(value);
    // Typing 320 converts once, not at 3, 32 and 320.
    box->setKeyboardTracking(false);
    return box;
}

QLabel *nameLabel(QWidget *parent, const char *name, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

ImportWindow::ImportWindow(Link &link, ImportMainWindow &main)
    : QWidget(nullptr, Qt::Window)
    , m_link(link)
    , m_main(main)
{
    setObjectName(QStringLiteral("ImportWindow"));
    setWindowTitle(QStringLiteral("Import picture"));
    m_update = new QTimer(this);
    m_update->setSingleShot(true);
    m_update->setInterval(0);
    connect(m_update, &QTimer::timeout, this, &ImportWindow::convertNow);
    buildControls();
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    // The picture.
    auto *pictureRow = new QHBoxLayout;
    pictureBox = new QLineEdit(this);
    pictureBox->setObjectName(QStringLiteral("pictureBox"));
    pictureBox->setAccessibleName(QStringLiteral("Picture file"));
    pictureBox->setPlaceholderText(QStringLiteral("Type the picture's path and press Enter"));
    chooseButton = layoutButton(this, "chooseButton", QStringLiteral("C&hoose..."));
    pictureRow->addWidget(nameLabel(this, "pictureLabel", QStringLiteral("&Picture:"), pictureBox));
    pictureRow->addWidget(pictureBox, 1);
    pictureRow->addWidget(chooseButton);
    layout->addLayout(pictureRow);
    pictureSize = new QLabel(QStringLiteral("No picture yet."), this);
    pictureSize->setObjectName(QStringLiteral("pictureSize"));
    layout->addWidget(pictureSize);
    connect(pictureBox, &QLineEdit::returnPressed, this, [this] {
        if (!pictureBox->text().isEmpty())
            openPicture(pictureBox->text());
    });
    connect(chooseButton, &QPushButton::clicked, this, &ImportWindow::choosePicture);

    // The conversion.
    auto *conversion = new QGroupBox(QStringLiteral("Conversion"), this);
    conversion->setObjectName(QStringLiteral("conversionFrame"));
    auto *grid = new QGridLayout(conversion);
    depthBox = choices(conversion, "depthBox", QStringLiteral("Depth"),
                       {{QStringLiteral("1 bit (black and white)"), 1},
                        {QStringLiteral("2 bits (four greys)"), 2},
                        {QStringLiteral("4 bits (16 colours)"), 4},
                        {QStringLiteral("8 bits (256 colours)"), 8}});
    const int remembered = settingsStore().value(DepthKey, DefaultDepth).toInt();
    depthBox->setCurrentIndex(
        std::max(depthBox->findData(isDisplayDepth(remembered) ? remembered : DefaultDepth), 0));
    grid->addWidget(nameLabel(conversion, "depthLabel", QStringLiteral("&Depth:"), depthBox), 0, 0);
    grid->addWidget(depthBox, 0, 1, 1, 4);

    sizeModeBox = choices(conversion, "sizeModeBox", QStringLiteral("Size"),
                          {{QStringLiteral("Fit inside"), int(SizeMode::Fit)},
                           {QStringLiteral("Fill and crop"), int(SizeMode::Fill)},
                           {QStringLiteral("Stretch"), int(SizeMode::Stretch)},
                           {QStringLiteral("As it is"), int(SizeMode::AsItIs)}});
    targetWidth = numberBox(conversion, "targetWidth", QStringLiteral("Target width"), 1,
                            int(MaxBmpWidth), FallbackDisplaySize.width());
    targetHeight = numberBox(conversion, "targetHeight", QStringLiteral("Target height"), 1,
                             int(MaxBmpRows), FallbackDisplaySize.height());
    grid->addWidget(nameLabel(conversion, "sizeModeLabel", QStringLiteral("&Size:"), sizeModeBox),
                    1, 0);
    grid->addWidget(sizeModeBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), conversion), 1, 2);
    auto *target = new QHBoxLayout;
    target->addWidget(targetWidth);
    target->addWidget(new QLabel(QStringLiteral("x"), conversion));
    target->addWidget(targetHeight);
    grid->addLayout(target, 1, 3);

    ditheringBox =
        choices(conversion, "ditheringBox", QStringLiteral("Dithering"),
                {{QStringLiteral("Error diffusion (photographs)"), int(Dithering::Diffuse)},
                 {QStringLiteral("Ordered (text and line art)"), int(Dithering::Ordered)},
                 {QStringLiteral("None"), int(Dithering::None)}});
    grid->addWidget(
        nameLabel(conversion, "ditheringLabel", QStringLiteral("D&ithering:"), ditheringBox), 2, 0);
    grid->addWidget(ditheringBox, 2, 1, 1, 4);
    coloursNote = new QLabel(conversion);
    coloursNote->setObjectName(QStringLiteral("coloursNote"));
    coloursNote->setWordWrap(true);
    grid->addWidget(coloursNote, 3, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    layout->addWidget(conversion);

    // The display.
    auto *displayFrame = new QGroupBox(QStringLiteral("Display"), this);
    displayFrame->setObjectName(QStringLiteral("displayFrame"));
    auto *displayGrid = new QGridLayout(displayFrame);
    displayWidth =
        numberBox(displayFrame, "displayWidth", QStringLiteral("Display width"), PixelsPerColumn,
                  LargestDisplaySize.width(), FallbackDisplaySize.width());
    displayWidth->setSingleStep(PixelsPerColumn);
    displayHeight = numberBox(displayFrame, "displayHeight", QStringLiteral("Display height"), 1,
                              LargestDisplaySize.height(), FallbackDisplaySize.height());
    displayGrid->addWidget(
        nameLabel(displayFrame, "displaySizeLabel", QStringLiteral("Display si&ze:"), displayWidth),
        0, 0);
    displayGrid->addWidget(displayWidth, 0, 1);
    displayGrid->addWidget(new QLabel(QStringLiteral("x"), displayFrame), 0, 2);
    displayGrid->addWidget(displayHeight, 0, 3);
    displayNote = new QLabel(displayFrame);
    displayNote->setObjectName(QStringLiteral("displayNote"));
    displayNote->setWordWrap(true);
    displayGrid->addWidget(displayNote, 1, 0, 1, 5);
    displayGrid->setColumnStretch(4, 1);
    layout->addWidget(displayFrame);

    // The two pictures.
    auto *zoomRow = new QHBoxLayout;
    zoomBox = choices(this, "zoomBox", QStringLiteral("Zoom"),
                      {{QStringLiteral("Fitted"), int(PictureView::Zoom::Fitted)},
                       {QStringLiteral("1x"), int(PictureView::Zoom::One)},
                       {QStringLiteral("2x"), int(PictureView::Zoom::Two)}});
    zoomRow->addWidget(nameLabel(this, "zoomLabel", QStringLiteral("&Zoom:"), zoomBox));
    zoomRow->addWidget(zoomBox);
    zoomRow->addStretch(1);
    layout->addLayout(zoomRow);
    auto *pictures = new QGridLayout;
    original = new PictureView(this, "original", QStringLiteral("Original picture"));
    preview = new PictureView(this, "preview", QStringLiteral("Preview at the module's colours"));
    pictures->addWidget(new QLabel(QStringLiteral("Original"), this), 0, 0);
    pictures->addWidget(new QLabel(QStringLiteral("At the module's depth and colours"), this), 0,
                        1);
    pictures->addWidget(original, 1, 0);
    pictures->addWidget(preview, 1, 1);
    // A display-sized picture shows whole at 1x.
    for (PictureView *view : {original, preview})
        view->setMinimumSize(FallbackDisplaySize + QSize(4, 4));
    layout->addLayout(pictures, 1);
    sizesLine = new QLabel(this);
    sizesLine->setObjectName(QStringLiteral("sizesLine"));
    sizesLine->setWordWrap(true);
    layout->addWidget(sizesLine);
    connect(zoomBox, &QComboBox::currentIndexChanged, this, [this] {
        const auto zoom = PictureView::Zoom(zoomBox->currentData().toInt());
        original->setZoom(zoom);
        preview->setZoom(zoom);
    });

    // Where it goes, and the buttons.
    auto *actions = new QHBoxLayout;
    xBox = numberBox(this, "xBox", QStringLiteral("X"), 0, LargestDisplaySize.width() - 1, 0);
    yBox = numberBox(this, "yBox", QStringLiteral("Y"), 0, LargestDisplaySize.height() - 1, 0);
    actions->addWidget(nameLabel(this, "xLabel", QStringLiteral("&X:"), xBox));
    actions->addWidget(xBox);
    actions->addWidget(nameLabel(this, "yLabel", QStringLiteral("&Y:"), yBox));
    actions->addWidget(yBox);
    putButton = layoutButton(this, "putButton", QString());
    actions->addWidget(putButton);
    actions->addStretch(1);
    loadButton = layoutButton(this, "loadButton", QStringLiteral("&Load"));
    saveButton = layoutButton(this, "saveButton", QStringLiteral("Save &BMP..."));
    closeButton = layoutButton(this, "closeButton", QStringLiteral("Close"));
    for (QPushButton *b : {loadButton, saveButton, closeButton})
        actions->addWidget(b);
    layout->addLayout(actions);
    connect(putButton, &QPushButton::clicked, this, &ImportWindow::putOnDisplay);
    connect(loadButton, &QPushButton::clicked, this, &ImportWindow::load);
    connect(saveButton, &QPushButton::clicked, this, &ImportWindow::saveBmp);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    // Every choice converts again.
    connect(depthBox, &QComboBox::currentIndexChanged, this, &ImportWindow::depthChosen);
    // The user's choice is remembered for the next opening.
    connect(depthBox, &QComboBox::activated, this,
            [this] { settingsStore().setValue(DepthKey, depthBox->currentData().toInt()); });
    for (QComboBox *box : {depthBox, sizeModeBox, ditheringBox})
        connect(box, &QComboBox::currentIndexChanged, this, &ImportWindow::changed);
    connect(sizeModeBox, &QComboBox::currentIndexChanged, this, [this] {
        const bool asItIs = SizeMode(sizeModeBox->currentData().toInt()) == SizeMode::AsItIs;
        targetWidth->setEnabled(!asItIs);
        targetHeight->setEnabled(!asItIs);
    });
    for (QSpinBox *box : {targetWidth, targetHeight})
        connect(box, &QSpinBox::valueChanged, this, &ImportWindow::targetTyped);
    for (QSpinBox *box : {displayWidth, displayHeight})
        connect(box, &QSpinBox::valueChanged, this, &ImportWindow::displayTyped);
    connect(displayWidth, &QSpinBox::editingFinished, this, &ImportWindow::displayWidthLeft);
    for (QSpinBox *box : {xBox, yBox})
        connect(box, &QSpinBox::valueChanged, this, &ImportWindow::pointMoved);
    depthChosen();
    pointMoved();
    changed();
}

void ImportWindow::open()
{
    readDisplay();
    if (m_closed)
        return;
    adjustSize();
    centreOnScreen(this);
    show();
    pictureBox->setFocus(Qt::OtherFocusReason);
}

void ImportWindow::readDisplay()
{
    QString note;
    std::optional<QSize> &size = m_readSize;
    if (!m_main.moduleFound()) {
        note = QStringLiteral("The module was not found, so a display of %1 pixels is assumed. "
                              "Type the size of yours if it differs.")
                   .arg(sizeText(FallbackDisplaySize));
    } else {
        // The read's failure is told here, in the window, rather than in a message box.
        class NoteReporter final : public Reporter {
        public:
            void message(const QString &text) override { messages << text; }
            QStringList messages;
        } report;
        WindowUse use(this);
        const DisplaySizeRead read = readDisplaySize(m_link, report);
        if (read.outcome == Outcome::Done)
            size = read.size;
        else
            note = QStringLiteral("The display's size could not be read from the module%1, so %2 "
                                  "pixels is assumed. Type the size of yours if it differs.")
                       .arg(report.messages.isEmpty()
                                ? QString()
                                : QStringLiteral(" (%1)").arg(report.messages.join(u' ')),
                            sizeText(FallbackDisplaySize));
    }
    const QSize shown = size.value_or(FallbackDisplaySize);
    {
        const QSignalBlocker width(displayWidth);
        const QSignalBlocker height(displayHeight);
        displayWidth->setValue(shown.width());
        displayHeight->setValue(shown.height());
    }
    displayNote->setText(note);
    displayTyped();
}

bool ImportWindow::openPicture(const QString &path)
{
    const PictureRead read = readPicture(path);
    if (!read.ok()) {
        showMessageBox(this, read.error);
        return false;
    }
    m_path = path;
    m_picture = read.picture;
    if (pictureBox->text() != QDir::toNativeSeparators(path))
        pictureBox->setText(QDir::toNativeSeparators(path));
    pictureSize->setText(
        QStringLiteral("The picture is %1 pixels.").arg(sizeText(m_picture.size())));
    original->setPicture(m_picture);
    convertNow();
    return true;
}

ConvertSettings ImportWindow::settings()
{
    ConvertSettings s;
    s.depth = depthBox->currentData().toInt();
    s.sizeMode = SizeMode(sizeModeBox->currentData().toInt());
    s.target = QSize(targetWidth->value(), targetHeight->value());
    s.dithering = Dithering(ditheringBox->currentData().toInt());
    RegisterBoxes *boxes = m_main.loadedColourBoxes();
    m_tableFromBoxes = boxes != nullptr;
    s.lut = boxes ? boxColourTable(*boxes) : defaultColourTable();
    return s;
}

DisplayGeometry ImportWindow::display() const
{
    return DisplayGeometry{displayWidth->value(), displayHeight->value(),
                           depthBox->currentData().toInt()};
}

const ConvertedPicture &ImportWindow::converted()
{
    convertNow();
    return m_converted;
}

void ImportWindow::changed()
{
    m_update->start();
}

void ImportWindow::convertNow()
{
    m_update->stop();
    const ConvertSettings s = settings();
    coloursNote->setText(coloursText());
    if (m_picture.isNull()) {
        m_converted = ConvertedPicture();
        sizesLine->setText(QString());
    } else {
        m_converted = convertForModule(m_picture, s);
        if (m_converted.ok())
            sizesLine->setText(
                QStringLiteral("Converted: %1 pixels, stored in %2 bytes (%3 bytes a row); "
                               "compressed to %4 bytes.")
                    .arg(sizeText(m_converted.indexed.size()))
                    .arg(m_converted.storedBytes())
                    .arg(m_converted.image.RowBytes)
                    .arg(m_converted.compressedBytes()));
        else
            sizesLine->setText(conversionRefusal(m_converted));
    }
    preview->setPicture(m_converted.indexed);
    const bool ok = !m_picture.isNull() && m_converted.ok();
    for (QPushButton *b : {loadButton, saveButton, putButton})
        b->setEnabled(ok);
    Q_EMIT previewUpdated();
}

QString ImportWindow::coloursText() const
{
    switch (depthBox->currentData().toInt()) {
    case 1:
        return QStringLiteral("Colours: black and white.");
    case 2:
        return QStringLiteral("Colours: black, two greys and white.");
    case 4:
        return m_tableFromBoxes
                   ? QStringLiteral("Colours: the colour look-up table of the register window.")
                   : QStringLiteral("Colours: the module's colours at start (the register window "
                                    "is not open; its colour look-up table is used once it is).");
    case 8:
        return QStringLiteral("Colours: 3 bits of red, 3 of green and 2 of blue.");
    }
    return QString();
}

void ImportWindow::depthChosen()
{
    // Arrows on X go from byte to byte.
    xBox->setSingleStep(pixelsPerByte(depthBox->currentData().toInt()));
}

void ImportWindow::displayTyped()
{
    if (m_readSize)
        displayNote->setText(QSize(displayWidth->value(), displayHeight->value()) == *m_readSize
                                 ? QStringLiteral("Read from the module.")
                                 : QStringLiteral("Typed; the module's registers say %1.")
                                       .arg(sizeText(*m_readSize)));
    pointMoved();
}

void ImportWindow::pointMoved()
{
    putButton->setText(
        QStringLiteral("P&ut on display at %1, %2").arg(xBox->value()).arg(yBox->value()));
    // Until a target is typed, the picture is made to fit the display from (X, Y): the whole
    // display at 0, 0.
    if (!m_targetTyped)
        showTarget(
            display().roomFrom(QPoint(xBox->value(), yBox->value())).expandedTo(QSize(1, 1)));
}

void ImportWindow::showTarget(const QSize &size)
{
    m_settingTarget = true;
    targetWidth->setValue(size.width());
    targetHeight->setValue(size.height());
    m_settingTarget = false;
    changed();
}

void ImportWindow::targetTyped()
{
    if (!m_settingTarget)
        m_targetTyped = true;
    changed();
}

void ImportWindow::displayWidthLeft()
{
    // A display is a whole number of eighths wide.
    displayWidth->setValue(std::max(PixelsPerColumn, (displayWidth->value() + PixelsPerColumn / 2) /
                                                         PixelsPerColumn * PixelsPerColumn));
}

bool ImportWindow::ready()
{
    // A number typed into a box counts once the box is left or Enter is pressed. A button pressed
    // by its Alt key (Alt+U) leaves the focus in the box, so the number is taken here, as leaving
    // the box would take it.
    if (auto *box = qobject_cast<QSpinBox *>(focusWidget())) {
        box->interpretText();
        if (box == displayWidth)
            displayWidthLeft();
    }
    convertNow();
    if (m_picture.isNull()) {
        showMessageBox(this, QStringLiteral("There is no picture yet: type its path and press "
                                            "Enter, or press \"Choose...\"."));
        return false;
    }
    if (!m_converted.ok()) {
        showMessageBox(this, conversionRefusal(m_converted));
        return false;
    }
    return true;
}

void ImportWindow::choosePicture()
{
    WindowUse use(this, chooseButton);
    if (!use)
        return;
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Choose a picture"), QFileInfo(m_path).path(),
        QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(u' ')));
    if (!path.isEmpty() && !m_closed)
        openPicture(path);
}

void ImportWindow::load()
{
    if (!ready())
        return;
    m_main.loadPicture(m_converted.image, m_path, m_converted.indexed);
}

void ImportWindow::saveBmp()
{
    WindowUse use(this, saveButton);
    if (!use || !ready())
        return;
    QFileDialog dialog(this, QStringLiteral("Save BMP"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Bitmaps (*.bmp)"));
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    const QFileInfo picture(m_path);
    dialog.selectFile(picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".bmp")));
    // The dialog is modal: the picture converted before it is the one to write.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || m_closed)
        return;
    writeBmp(dialog.selectedFiles().constFirst());
}

bool ImportWindow::saveBmpTo(const QString &path)
{
    return ready() && writeBmp(path);
}

bool ImportWindow::writeBmp(const QString &path)
{
    const QByteArray file = m_converted.file();
    const FileWrite written = writeFileWhole(path, file, SpecialFiles::Refused);
    if (written.ok())
        return true;
    showMessageBox(this, saveFailure(QDir::toNativeSeparators(path), written, file.size()));
    return false;
}

void ImportWindow::putOnDisplay()
{
    WindowUse use(this, putButton);
    if (!use || !ready())
        return;
    // The exchanges let events run: a change meanwhile converts again, so this picture is kept.
    const ConvertedPicture picture = m_converted;
    const QString path = m_path;
    WidgetReporter report(this);
    // Every refusal comes before anything changes or is sent.
    const PlacementResult placed =
        placePicture(display(), picture.indexed.size(), QPoint(xBox->value(), yBox->value()));
    if (!placed.ok()) {
        report.message(placed.refusal);
        return;
    }
    if (!uploadAddress(m_main.imageBoxes(), picture.storedBytes(), report))
        return;
    m_main.loadPicture(picture.image, path, picture.indexed);
    m_main.sendAndShow(placed.placement);
}

void ImportWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    WindowUse::unloadWhenIdle(this, [this] { deleteLater(); });
}

void ImportWindow::changeEvent(QEvent *event)
{
    // The register window may have new colours: they count from the moment this one is back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        depthBox->currentData().toInt() == 4)
        changed();
    QWidget::changeEvent(event);
}

} // namespace tavik
