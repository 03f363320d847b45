#pragma once

// The texts the user sees, written out once, letter for letter, blanks and odd spelling
// included. Tests compare what the program shows against these and never against the program's
// own constants, so a slip in either place fails a test instead of agreeing with itself.

#include <QString>
#include <array>

namespace tavik::test::texts {

// Message boxes.
inline const QString NoAck = QStringLiteral("Communication error no ack !");
inline const QString NoAck2 = QStringLiteral("Communication error no ack2 !");
// The upload's data, the register write and the initialise.
inline const QString NoDc4 = QStringLiteral("Communication error no Dc4 !");
// The character window's commands.
inline const QString NoDc4CharacterMode = QStringLiteral("Communication error no dc4 !");
// The display transfer's copy command.
inline const QString NoDc4Transfer = QStringLiteral("Communication error no DC4!");
// The end of a register run.
inline const QString CommError = QStringLiteral("Communication error !");
inline const QString SearchError =
    QStringLiteral("An error has occurred please try another comm port");
inline const QString OverwriteQuestion =
    QStringLiteral("File already exists do you want to over write?");

// The splash window's search: status line, wait line and the main window's port caption.
inline const QString Trying = QStringLiteral("Trying ");
inline const QString FoundOn = QStringLiteral("Found TAVIK on ");
inline const QString NotDetected = QStringLiteral("Sorry TAVIK not detected!");
inline const QString PortAt = QStringLiteral("Port at ");
inline const QString Baud = QStringLiteral(" Baud");
inline const QString WaitSearching = QStringLiteral("Please wait    Searching for TAVIK");
inline const QString WaitAfterSearch = QStringLiteral("Click to continue or enter to try again.");

inline QString trying(const QString &rate)
{
    return Trying + rate + Baud;
}
inline QString foundOn(const QString &rate)
{
    return FoundOn + rate + Baud;
}
inline QString portAt(const QString &rate)
{
    return PortAt + rate + Baud;
}

// The splash window's fixed lines.
inline const QString SplashHeading = QStringLiteral("TAVIK APPLICATION PROGRAMME");
inline const QString SplashKeys = QStringLiteral("Press 1 to try on comm1, press 2 for comm2 etc.");
inline const QString SplashIssue = QStringLiteral("Issue 3 23/9/2003");

// The main window.
inline const QString MainTitle = QStringLiteral("TAVIK Image Download Utility");
inline const QString BmpFrame = QStringLiteral("BMP filename");
inline const QString ChooseFile = QStringLiteral("File...");
inline const QString AttributesHeading = QStringLiteral("Image Attributes");
inline const QString CompressData = QStringLiteral("Compress Data");
inline const QString CompressedTo = QStringLiteral("Compressed to:");
inline const QString UseCompressed = QStringLiteral("Use compressed data.");
inline const QString ImageFrame = QStringLiteral("Image");
inline const QString AddressFrame = QStringLiteral("Address");
inline const QString PortCaption = QStringLiteral("Port");
inline const std::array<QString, 4> Ports = {QStringLiteral("COM1"), QStringLiteral("COM2"),
                                             QStringLiteral("COM3"), QStringLiteral("COM4")};
inline const QString EepromFrame = QStringLiteral("EEprom Add");
inline const QString DisplayFrame = QStringLiteral("Display Add");
inline const QString SendImage = QStringLiteral("Send image to EEprom");
inline const QString TransferImage = QStringLiteral("Transfer image to display");
inline const QString ModifyRegisters = QStringLiteral("Modify Registers");
inline const QString CharacterSet = QStringLiteral("Character set");
inline const QString BlockSizeFrame = QStringLiteral("Block Size");
inline const QString BlockX = QStringLiteral("X:");
inline const QString BlockY = QStringLiteral("Y:");
inline const QString NoImage = QStringLiteral("None");
inline const QString ZeroBytes = QStringLiteral("0 Bytes");
// Ends the attribute line and the compressed-size line, after the count.
inline const QString Bytes = QStringLiteral(" Bytes");
// The attribute line's depth texts.
inline const QString Depth1 = QStringLiteral("1bpp (Monochrome)");
inline const QString Depth2 = QStringLiteral("2bpp (4 colours)");
inline const QString Depth4 = QStringLiteral("4bpp (16 colours)");
inline const QString Depth8 = QStringLiteral("8bpp (256 colours)");

// The main window's menus, and the import window's title.
inline const QString FileMenu = QStringLiteral("File");
inline const QString OpenBitmap = QStringLiteral("Open bitmap...");
inline const QString ImportPicture = QStringLiteral("Import picture...");
inline const QString Quit = QStringLiteral("Quit");
inline const QString ModuleMenu = QStringLiteral("Module");
inline const QString HelpMenu = QStringLiteral("Help");
inline const QString About = QStringLiteral("About");
inline const QString ImportTitle = QStringLiteral("Import picture");

// The bitmap chooser's title and the register window's button that opens the other chooser.
inline const QString File = QStringLiteral("File");
inline const QString Preview = QStringLiteral("Preview");
inline const QString Ok = QStringLiteral("OK");
// The bitmap chooser's and the register-file chooser's.
inline const QString Cancel = QStringLiteral("Cancel");
inline const QString Sending = QStringLiteral("Sending...");

// The register window.
inline const QString RegisterTitle = QStringLiteral("Display controller register values");
// Both frames of the controller registers.
inline const QString ControllerFrame = QStringLiteral("Display Set-up Registers");
inline const QString ColourFrame = QStringLiteral("Colour Look Up Table");
inline const QString SetupFrame = QStringLiteral("TAVIK Set-up registers");
inline const std::array<QString, 3> ColourHeadings = {
    QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};
// Register 23's label ends in a blank.
inline const std::array<QString, 24> ControllerLabels = {
    QStringLiteral("Reg 01 Mode 0"),
    QStringLiteral("Reg 02 Mode 1"),
    QStringLiteral("Reg 03 Mode 2"),
    QStringLiteral("Reg 04 Horizontal size (Pixel width/8)-1"),
    QStringLiteral("Reg 05 Vertical size LSB-1"),
    QStringLiteral("Reg 06 Vertical size MSB"),
    QStringLiteral("Reg 07 FPline start position bits 0-4"),
    QStringLiteral("Reg 08 H non-display period bits 0-4"),
    QStringLiteral("Reg 09 Frame start position bits 0-5"),
    QStringLiteral("Reg 10 V non-display period bits 0-5"),
    QStringLiteral("Reg 11 Mod rate register bits 0-5"),
    QStringLiteral("Reg 12 Screen 1 start address LSB"),
    QStringLiteral("Reg 13 Screen 1 start address MSB"),
    QStringLiteral("Reg 14 Screen 2 start address LSB"),
    QStringLiteral("Reg 15 Screen 2 start address MSB"),
    QStringLiteral("Reg 16 Start address overflow reg."),
    QStringLiteral("Reg 17 Mem address offset reg."),
    QStringLiteral("Reg 18 Screen 1 vertical size reg.LSB"),
    QStringLiteral("Reg 19 Screen 1 vertical size reg.MSB"),
    QStringLiteral("Reg 24 GPIO configuration control reg."),
    QStringLiteral("Reg 25 GPIO status / control reg."),
    QStringLiteral("Reg 26 Scratch pad reg."),
    QStringLiteral("Reg 27 Swivel view mode reg."),
    QStringLiteral("Reg 28 Swivel mode line byte count "),
};
inline const std::array<QString, 16> ColourLabels = {
    QStringLiteral("Colour 00"), QStringLiteral("Colour 01"), QStringLiteral("Colour 02"),
    QStringLiteral("Colour 03"), QStringLiteral("Colour 04"), QStringLiteral("Colour 05"),
    QStringLiteral("Colour 06"), QStringLiteral("Colour 07"), QStringLiteral("Colour 08"),
    QStringLiteral("Colour 09"), QStringLiteral("Colour 10"), QStringLiteral("Colour 11"),
    QStringLiteral("Colour 12"), QStringLiteral("Colour 13"), QStringLiteral("Colour 14"),
    QStringLiteral("Colour 15"),
};
// The set-up frame's rows: three pairs on the left, three single boxes on the right.
inline const QString PowerUpWidthLabel =
    QStringLiteral("Power up block width in bytes-1. Set to FFFF to disable.");
inline const QString PowerUpHeightLabel = QStringLiteral("Power up block height in pixels-1.");
inline const QString VersionLabel = QStringLiteral("PIC software version (checksum used).");
inline const QString BaudCodeLabel =
    QStringLiteral("TAVIK baud rate: 0 = 9600, 1=19200, 2=38400, 3=57600, 4=115200.");
inline const QString BusSpeedLabel =
    QStringLiteral("TAVIK I2C bus speed: 0=slow (LC mem) 1=fast (FC mem).");
inline const QString ModuleAddressLabel = QStringLiteral("TAVIK address: 0=common address.");
// Its buttons, left to right.
inline const std::array<QString, 5> RegisterButtons = {
    QStringLiteral("Set-up Slide Show"), File, QStringLiteral("Read from TAVIK"),
    QStringLiteral("Write to TAVIK"), QStringLiteral("Initialise TAVIK")};

// The slide-show window. The note's runs of 25 and 39 blanks are part of it.
inline const QString SlideShowTitle = QStringLiteral("TAVIK Slide show settings (All in HEX)");
inline const QString SlideTimeLabel = QStringLiteral("Time between slides in seconds .");
inline const QString SlideSpaceLabel = QStringLiteral("Memory space between storred images.");
inline const QString BlockWidth = QStringLiteral("Block Width");
inline const QString BlockHeight = QStringLiteral("Block Height");
inline const QString SlideNote = QStringLiteral(
    "Specify the block information for each image.                         Block width in "
    "bytes-1 (set to FFFF to disable).                                       Block height in "
    "pixels-1.");

// The register-file chooser.
inline const QString FileChooserTitle = QStringLiteral("Form6");
inline const QString Load = QStringLiteral("Load");
inline const QString Save = QStringLiteral("Save");

// The character window. Its small boxes open with two blanks and a zero.
inline const QString CharacterTitle = QStringLiteral("TAVIK Character set");
inline const QString BoxAtOpening = QStringLiteral("  0");
inline const QString AttributeFrame = QStringLiteral("Character Attribute");
inline const QString ForegroundLabel = QStringLiteral("Forground Colour");
inline const QString BackgroundLabel = QStringLiteral("Background Colour");
inline const QString Size8x8 = QStringLiteral("Size 8x8");
inline const QString Size8x16 = QStringLiteral("Size 8x16");
inline const QString SetAttribute = QStringLiteral("Set Attribute");
inline const QString PositionFrame = QStringLiteral("Writing Position");
inline const QString XLabel = QStringLiteral("X  Characters");
inline const QString YLabel = QStringLiteral("Y  Characters");
inline const QString PositionNote =
    QStringLiteral("Character position in 8x8 size.      0/0=Top left");
inline const QString SetPosition = QStringLiteral("Set X/Y Position");
inline const QString CharacterSetFrame = QStringLiteral("Character Set");
inline const QString DisplayCharacterSet = QStringLiteral("Display Character Set");
inline const QString ClearText = QStringLiteral("Clear Text");
inline const QString SendText = QStringLiteral("Send Text");
inline const QString ClearDisplay = QStringLiteral("Clear Display");

} // namespace tavik::test::texts
