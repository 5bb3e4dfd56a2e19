/*
 * Builds an editable help window and fills its document from constant tables of text. The
 * constructor sets up the text area and calls WriteHelp, which feeds the opening lines and then
 * the sections, in array order, to a HelpWriter that appends them through one cursor. The writer
 * carries state from call to call: whether the cursor stands in an unused empty block, and which
 * list was made last. HelpText and HelpShortcuts hand out the opening lines and the shortcut rows
 * from the same tables the window uses. The window is placed over its owner at the first showing,
 * not in the constructor.
 */
#include "ui/form/help_window.h"

#include <QFont>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextListFormat>
#include <QTextOption>
#include <QTextTable>
#include <QTextTableFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "ui/form/window_layout.h"

namespace tessaline {
namespace {

// The help text's first part word for word, spelling slips included; lines
// that end in a blank keep it. Only the button's name is the real one.
constexpr const char* kHelpLines[] = {
    "This program is designed to help you create DIMGROB_P statements for the Corvadis calculators.",
    "",
    "DIMGROB_P is a statement used to setup/initialize a graphic object in Corvadis graphic calcualtor programs.",
    "",
    "To use this program, specify your graphic object dimentsion in the Width and Height edit boxes.",
    "Select colors for each of the 3 mouse buttons by clicking with any of the mouse buttons on the color pannels ",
    "in the Edition area. Then click with any of the mouse buttons in the picture area for drawing/setting pixels.",
    "",
    "You can choose to zoom your view of the picture by sliding the zoom slider.",
    "",
    "Once your picture is complete, click on Get DIMGROB From Picture button and the appropriate DIMGROB_P ",
    "statement will be generated in the botton edit window AND copied in the clipboard. all you need to do is to ",
    "copy it at the appropriate location in your Corvadis program an update the ? in the name for the Graphic ",
    "variable.",
    "",
    "Other things:",
    "- Double click on any of the color pannels to change/update the color for this pannel.",
    "- Click on Get Picture from Text to import a picture from it's textual definition that you would have pasted in the ",
    "bottom edition area prior to pressing on the button",
    "- Click on Get Picture from file to import a picture from a file",
    "- Click on Get Picture from Clipboard to import a picture that is in the clipboard.",
    "- Why is the trensparent color $8001? Because of an early bug in DIMGROB that made is so that $8000 did ",
    "not work :-)",
    "",
    "Have a great day!",
};
// help_window.h promises 25 lines, so adding or dropping one stops the build. So does a forgotten
// comma, which would join two neighbouring strings into one. Empty strings count as lines.
static_assert(std::size(kHelpLines) == 25);

// The README's "Menus and shortcuts" table holds the same rows; a test keeps
// the two alike.
constexpr HelpShortcut kShortcuts[] = {
    {"File", "New (a 10 x 10 white picture)", "Ctrl+N"},
    {"File",
     "Open... (BMP, PNG, a sprite file .aseprite or .ase, an animated GIF, or a text file holding a statement; a palette file is offered for import)",
     "Ctrl+O"},
    {"File", "Open Recent (the last eight files)", ""},
    {"File",
     "Save / Save As... (PNG, 24-bit BMP, or a sprite file .aseprite keeping frames and layers; a GIF is exported, not saved)",
     "Ctrl+S / Ctrl+Shift+S"},
    {"File", "Export Statement... (DIMGROB_P or ICON, to a text file named after the document)", "Ctrl+E"},
    {"File", "Export Tiles... (the DIMGROB_P or ICON statement of each tile, or of tiles first to last)", ""},
    {"File", "Export Frames... (the DIMGROB_P or ICON statement of each frame, or of frames first to last)", ""},
    {"File", "Quit", "Ctrl+Q"},
    {"Edit", "Undo / Redo of the picture", "Ctrl+Z / Ctrl+Shift+Z or Ctrl+Y"},
    {"Edit", "Cut / Copy / Paste of the selection, as a picture", "Ctrl+X / Ctrl+C / Ctrl+V"},
    {"Edit", "Paste as New (the clipboard's picture as a new document)", "Ctrl+Shift+V"},
    {"Edit", "Delete (the selection takes the transparent colour)", "Delete"},
    {"Edit", "Select All / Deselect", "Ctrl+A / Ctrl+Shift+A or Esc"},
    {"Edit", "Statement Options...", ""},
    {"Image", "Flip Horizontal / Flip Vertical", "Shift+H / Shift+V"},
    {"Image", "Rotate 90° Clockwise / Rotate 90° Counter-clockwise", "Ctrl+R / Ctrl+L"},
    {"Image", "Rotate 180°", ""},
    {"Image", "Shift Left / Right / Up / Down (one pixel, wrapping round)", "Ctrl+Shift+Left / Right / Up / Down"},
    {"Image",
     "Canvas Size... (a new width and height at one of nine anchors; new pixels are transparent, a smaller canvas crops)",
     "Ctrl+Alt+C"},
    {"Image", "Scale... (nearest neighbour, by 1/8 to 8 or to a width and height)", "Ctrl+Alt+S"},
    {"Image", "Crop to Selection", "Ctrl+Shift+X"},
    {"Image",
     "Sheet to Frames / Frames to Sheet... (the tile grid's tiles as frames; the frames as tiles, in columns)",
     ""},
    {"View", "Zoom In / Zoom Out / Actual Size", "Ctrl++ / Ctrl+- / Ctrl+0, Ctrl+wheel"},
    {"View", "Pixel Grid", "Ctrl+G"},
    {"View", "Transparency as Checkerboard, Calculator Colours", ""},
    {"View", "Tile Grid", "Ctrl+Shift+G"},
    {"View", "Tile Settings... (tile width and height, offset, gap)", ""},
    {"View",
     "Onion Skin (with the tile grid: the previous tile faintly beneath the current tile's transparent pixels; in a sprite: the frames before and after)",
     ""},
    {"View",
     "Animation Preview (a dock playing tiles first to last, looping or back and forth; a sprite's frames at their durations)",
     ""},
    {"View", "In the preview: pause or play / step a frame back or on", "Space / Left / Right"},
    {"View",
     "Timeline (a dock: a row for each layer with its eye and lock, a column for each frame; click a cel, double-click a name or a duration, drag a header to move it)",
     ""},
    {"Frame", "Previous Frame / Next Frame (wrapping round)", ", / ."},
    {"Frame", "New Frame (a copy of the current one, after it)", "Alt+N"},
    {"Frame", "Delete Frame", "Alt+C"},
    {"Frame", "Move Frame Left / Right", "Alt+Shift+Left / Right"},
    {"Frame", "Frame Duration...", ""},
    {"Layer", "New Layer (above the current one)", "Shift+N"},
    {"Layer", "Duplicate Layer", "Alt+Shift+N"},
    {"Layer", "Delete Layer", "Alt+Shift+C"},
    {"Layer", "Merge Down", "Ctrl+Shift+E"},
    {"Layer", "Move Layer Up / Down", "Alt+Shift+Up / Down"},
    {"Layer", "Rename Layer..., Shown, Locked", ""},
    {"Tools",
     "Pen, Bucket Fill, Line, Rectangle, Ellipse (Shift while dragging: filled), Eyedropper, Select",
     "B, G, L, R, U, I, M"},
    {"Tools", "While dragging: a line at 0, 45 or 90 degrees, a square, a circle", "Ctrl"},
    {"Tools", "Move the selection's pixels / a copy of them", "drag / Ctrl+drag, arrows (Shift: 8 pixels)"},
    {"Tools", "Drop the moved pixels", "Enter"},
    {"Tools", "Select the tile under the cursor (with the Select tool)", "Shift+click"},
    {"Tools", "Pick a colour into a button's pen (with the pen or the bucket)", "Ctrl+click (or Alt+click)"},
    {"Swatches", "Import Palette... / Export Palette..., Reset to Default Colours", ""},
    {"Help", "Help", "F1"},
};

// Picks the HelpWriter method in WriteHelp. That switch has no default, so a new value without a
// case there would write nothing.
enum class Part { kHeading, kParagraph, kItem, kShortcutTable };

// One step of the text after the opening lines. Neighbours in the array matter: whether an item
// joins a list depends on the part just before it.
struct HelpPart {
  Part part;
  // Decoded as UTF-8 by the writer. It is null for kShortcutTable, whose case in WriteHelp does
  // not read it.
  const char* text;
};

// What follows the first part: headings, paragraphs, list items (a run of
// items is one list) and the place of the menu table.
constexpr HelpPart kSections[] = {
    {Part::kHeading, "Menus and shortcuts"},
    {Part::kParagraph, "The menu bar sits above the window's controls. The buttons do the same as their menu items."},
    {Part::kShortcutTable, nullptr},

    {Part::kHeading, "Tools and their keys"},
    {Part::kParagraph, "Each mouse button paints with its own pen, with every tool."},
    {Part::kItem, "Pen (B): paints as the mouse moves; a fast drag still paints a solid line."},
    {Part::kItem, "Bucket Fill (G): fills the region of the clicked pixel's colour (pixels joined by their sides)."},
    {Part::kItem, "Line (L), Rectangle (R) and Ellipse (U): follow the mouse from press to release. Hold Shift "
                  "while dragging for a filled rectangle or ellipse. Hold Ctrl while dragging to keep the line "
                  "horizontal, vertical or at 45 degrees, and to make the rectangle a square and the ellipse a "
                  "circle (of the larger side); the pixel pressed stays put."},
    {Part::kItem, "Eyedropper (I): gives the button's pen the colour of the pixel clicked."},
    {Part::kItem, "Select (M): drag a rectangle to select it; a click selects nothing. Drag inside the "
                  "selection to move its pixels (their old place takes the transparent colour), Ctrl+drag to "
                  "move a copy; the arrow keys move them by one pixel, Shift+arrow by eight, while the picture "
                  "has the focus. The moved pixels float and may reach past the picture's edge; they land on "
                  "Enter, a click outside them, another tool or another command, and the whole move is one "
                  "undo step. What lies outside the picture is then cut off."},
    {Part::kItem, "Copy puts the selection on the clipboard as a picture (transparent pixels transparent); Paste "
                  "floats the clipboard's picture at the top left of the part of the picture in sight. With a "
                  "selection, \"Get DIMGROB From Picture\" and \"Get ICON From Picture\" write the selection "
                  "alone."},
    {Part::kItem, "With the pen or the bucket, Ctrl+click (or Alt+click) picks the pixel's colour into that "
                  "button's pen."},
    {Part::kParagraph, "The tool bar stands at the window's left edge, beside the picture: one icon per tool, and "
                       "its tooltip names the tool and its key. It can be moved, and its place is kept. The Fill "
                       "button still fills the whole picture."},

    {Part::kHeading, "Sprite sheets"},
    {Part::kParagraph, "A sheet is an ordinary picture holding many frames of the same size. View > Tile Settings "
                       "gives the tiles' width and height (1 to 256 pixels), the first tile's top-left pixel (the "
                       "offset) and the pixels between neighbouring tiles (the gap); tiles are counted from 0, row "
                       "by row from the top left, and tiles that run over the right or bottom edge do not count. "
                       "View > Tile Grid draws each tile's border in blue over the picture, and the status bar then "
                       "names the tile under the cursor, its row, its column and its top-left pixel."},
    {Part::kItem, "With the Select tool, Shift+click selects the tile under the cursor, so that \"Get DIMGROB From "
                  "Picture\" gives that tile's statement."},
    {Part::kItem, "View > Animation Preview opens a dock beside the picture that plays tiles first to last in "
                  "reading order, looping or back and forth (0 1 2 3 2 1 0 1 ...), at 1 to 30 frames a second and "
                  "its own zoom (1x to 16x), transparent pixels on the checkerboard. It follows the picture while "
                  "you paint. On its frame, Space pauses and resumes, Left and Right step a frame back or on. The "
                  "dock can float, and its settings are kept."},
    {Part::kItem, "View > Onion Skin (with the tile grid on) shows the tile before the one under the cursor, or "
                  "the one you are painting, faintly beneath its transparent pixels, in the view only."},
    {Part::kItem, "File > Export Tiles writes the statement of every tile, or of tiles first to last, each after "
                  "a comment line \"// NAME tile N (row R, column C)\", to one text file with CR LF line ends. "
                  "\"Skip empty tiles\" leaves out tiles whose pixels all have the transparent colour. While the "
                  "preview shows, the dialog starts with the preview's tiles."},

    {Part::kHeading, "Choosing a colour"},
    {Part::kParagraph, "A double-click on a swatch opens the colour dialog. Beside the chosen colour it shows the "
                       "colour the calculator will show for it (5 bits per channel). The Colour box takes #RRGGBB or "
                       "the calculator's #XXXX (#0000 to #7FFF, as the status bar shows it). \"Snap to calculator "
                       "colours\" rounds the choice to the nearest colour the calculator shows, so that what you "
                       "paint is what you get; the dialog remembers it."},

    {Part::kHeading, "Undo and redo"},
    {Part::kParagraph, "Undo takes back one step at a time: a stroke from press to release, a fill, an import, or "
                       "a size change. The size boxes and the view go back with the pixels. The history keeps up "
                       "to 256 MB of changed pixels; older steps can then no longer be undone."},
    {Part::kItem, "Edit > Undo always undoes the picture, and so does Ctrl+Z while the picture has the focus."},
    {Part::kItem, "In the text area, Ctrl+Z undoes the text's own typing. When the text has none of its own to "
                  "undo (after \"Get DIMGROB From Picture\", say), Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y undo and "
                  "redo the picture."},

    {Part::kHeading, "The size boxes"},
    {Part::kParagraph, "Width and Height take a number in decimal, or in hexadecimal after $ or 0x. While you type "
                       "in a box the picture follows at once, but always from the picture as it was when you "
                       "started typing in that box, so typing \"1024\" over \"16\" keeps the 16 old columns. The "
                       "typing ends when the box loses the focus or you press Enter, and is one undo step."},
    {Part::kParagraph, "A box holding a size the picture cannot take (above 8192, negative, no number) shows a red "
                       "frame, and the status bar says why (\"The largest size is 8192 pixels\")."},

    {Part::kHeading, "Saving, opening and exporting"},
    {Part::kItem, "Open reads BMP and PNG pictures (told apart by their content, not their name) and text files "
                  "holding a DIMGROB_P or ICON statement. A palette file is offered for import into the "
                  "swatches. Files dropped on the window open the same way."},
    {Part::kItem, "Save writes a PNG (transparent pixels stay transparent) or a 24-bit BMP (transparent pixels in "
                  "the transparent swatch's colour), by the file name's extension. A failed save leaves the old "
                  "file whole."},
    {Part::kItem, "Export Statement writes the DIMGROB_P or ICON statement to a text file named after the "
                  "document, with CR LF after every line, as on the clipboard."},
    {Part::kItem, "Importing a palette sets the fifteen painting swatches and keeps the transparent swatch."},

    {Part::kHeading, "Unsaved work and recovery"},
    {Part::kParagraph, "The title shows the document's name, with * while it has unsaved changes. Closing the "
                       "window, opening another file or choosing New then asks whether to save them first (Save, "
                       "Discard, Cancel)."},
    {Part::kParagraph, "A couple of seconds after each change the editor keeps a recovery copy of the picture. "
                       "When the editor is killed or crashes, the next start offers to restore it: Yes brings it "
                       "back as unsaved work, No discards it. Saving or closing cleanly removes the copy. A copy "
                       "that cannot be loaded for now (not enough memory) is kept for the next start; a damaged "
                       "one is renamed with .damaged, never deleted unseen."},
    {Part::kParagraph, "When the copy cannot be written (a full disk, a read-only folder), the editor says so once "
                       "and the status bar keeps \"Unsaved changes are not protected\" until a write succeeds."},

    {Part::kHeading, "The keyboard"},
    {Part::kItem, "A click on the picture gives it the keyboard focus (a frame around the picture shows it): then "
                  "the tool keys and Ctrl+Z act on the picture."},
    {Part::kItem, "Shortcuts such as Ctrl+E work in the text area and the size boxes too."},
    {Part::kItem, "Tab moves through the controls in reading order: the size boxes, the import buttons, the "
                  "statement buttons, Help, the zoom slider, the swatches, Fill, the picture, the text area, "
                  "Select all."},
    {Part::kItem, "A swatch with the focus takes Space or Enter as a left-button press, and Shift+F10 or the Menu "
                  "key as a right-button press."},

    {Part::kHeading, "The status bar"},
    {Part::kParagraph, "It shows the pixel under the cursor and its colour, the zoom and the three pens, and stays "
                       "current after every click, stroke, undo, zoom and scroll."},

    {Part::kHeading, "The command-line converter"},
    {Part::kParagraph, "tessaline-cli does the same conversions without a window:"},
    {Part::kItem, "tessaline-cli dimgrob IMAGE... prints the DIMGROB_P statement of each BMP or PNG picture."},
    {Part::kItem, "tessaline-cli icon IMAGE... prints the one-line ICON statement of each."},
    {Part::kItem, "tessaline-cli image -o OUT STATEMENT reads a statement and writes its picture to OUT, a PNG or "
                  "a BMP."},
    {Part::kParagraph, "dimgrob and icon also take --transparent '#RRGGBB', --name and -o DIR (one text file per "
                       "picture); dimgrob takes --crlf. \"man tessaline-cli\" tells the rest."},

    {Part::kHeading, "Where settings live"},
    {Part::kParagraph, "The swatch colours, the statement options, the view (zoom, grid, checkerboard, calculator "
                       "colours, tool, window size and place, tool bar place, the colour dialog's snapping) and the "
                       "last folder of each file dialog are kept in "
                       "${XDG_CONFIG_HOME:-$HOME/.config}/Quorvane/Ostravel/Tilvenna.ini, in the sections [Colors], "
                       "[Statement], [View] and [Folders]. On Windows they are in the "
                       "registry under HKEY_CURRENT_USER, key Quorvane/Ostravel/Tilvenna."},
    {Part::kParagraph, "Recent files are kept in .../Quorvane/Ostravel/recent-files.ini, recovery files in "
                       "${XDG_STATE_HOME:-$HOME/.local/state}/tessaline/."},
};

// Appends the help's text to `document` block by block. The first part goes
// in as plain text so it reads back exactly as written.
class HelpWriter {
 public:
  // Prepares the formats once for all later calls. The cursor starts at the beginning of the
  // document and nothing here clears it, so the document has to be empty: fresh_ takes its single
  // block for the first line.
  explicit HelpWriter(QTextDocument* document) : cursor_(document) {
    const QFont base = EditorFont();
    QFont heading = base;
    heading.setBold(true);
    // QFont::pixelSize() is -1 for a font sized in points, so this sum needs EditorFont to set its
    // size in pixels. A base of 13 would give headings of 16.
    heading.setPixelSize(base.pixelSize() + 3);
    heading_.setFont(heading);
    headingBlock_.setTopMargin(10);
    headingBlock_.setBottomMargin(4);
    // The font goes into the character format itself, so the text does not depend on the font of
    // the widget that shows it.
    plain_.setFont(base);
    QFont bold = base;
    bold.setBold(true);
    bold_.setFont(bold);
  }

  // Writes one opening line as a block without margins, so the lines sit close together and an
  // empty string leaves an empty block. The block comes before the text here and in the other
  // methods, because the inserted text takes the character format that Block has just set.
  void Line(const char* text) {
    Block(QTextBlockFormat(), plain_);
    cursor_.insertText(QString::fromUtf8(text));
  }

  // Only the font and the margins make this a heading; no heading level is set on the block.
  void Heading(const char* text) {
    Block(headingBlock_, heading_);
    cursor_.insertText(QString::fromUtf8(text));
  }

  // The top margin of 4 parts paragraphs from each other without empty blocks, which would show up
  // as blank lines in the plain text.
  void Paragraph(const char* text) {
    QTextBlockFormat block;
    block.setTopMargin(4);
    Block(block, plain_);
    cursor_.insertText(QString::fromUtf8(text));
  }

  // Items in a row make one list; anything else between two items ends it.
  void Item(const char* text, bool continuesList) {
    // A default block format belongs to no list, so the new block has to be put into one below,
    // even right after another item.
    Block(QTextBlockFormat(), plain_);
    // list_ is not reset when a list ends, so it still points at the last list after a paragraph
    // or a heading. Without the flag, the items of a later section would join that earlier list.
    // The null check covers a first item that arrives with the flag set.
    if (continuesList && list_ != nullptr) {
      list_->add(cursor_.block());
    } else {
      QTextListFormat format;
      format.setStyle(QTextListFormat::ListDisc);
      format.setIndent(1);
      // Makes the current block the first item of a new list. The document owns the list, so list_
      // is only a pointer to it and must not outlive the document.
      list_ = cursor_.createList(format);
    }
    cursor_.insertText(QString::fromUtf8(text));
  }

  // Writes kShortcuts as three columns under a header row. It leaves the cursor behind the table
  // with fresh_ set, the same state as in an empty document, so the part that follows needs no
  // special case.
  void ShortcutTable() {
    Block(QTextBlockFormat(), plain_);
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Shares of the table's width, 14 + 56 + 30 = 100. As percentages they keep their proportions
    // when the window is made wider or narrower.
    format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 14),
                                      QTextLength(QTextLength::PercentageLength, 56),
                                      QTextLength(QTextLength::PercentageLength, 30)});
    format.setHeaderRowCount(1);
    format.setCellPadding(3);
    // No spacing, together with the collapsed borders below, leaves a single line between
    // neighbouring cells.
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    const auto rows = static_cast<int>(std::size(kShortcuts));
    // The extra row is the header, so entry 0 of kShortcuts goes into table row 1.
    QTextTable* table = cursor_.insertTable(rows + 1, 3, format);
    const char* header[] = {"Menu", "Command", "Shortcut"};
    for (int column = 0; column < 3; ++column) {
      // The cells are filled through cursors of their own; cursor_ is moved behind the table once
      // all rows are in.
      table->cellAt(0, column).firstCursorPosition().insertText(QString::fromUtf8(header[column]), bold_);
    }
    const char* previousMenu = "";
    for (int row = 0; row < rows; ++row) {
      const HelpShortcut& shortcut = kShortcuts[row];
      // The menu on its first row only, as a printed table would have it.
      const bool newMenu = std::string_view(shortcut.menu) != previousMenu;
      // Keeping the pointer is enough, as the names are string literals. The comparison above goes
      // through string_view and so weighs the characters, because equal literals need not share
      // one address.
      previousMenu = shortcut.menu;
      // Rows with the menus File, File, Edit get the first cells "File", "" and "Edit". The rows
      // of a menu have to stand together in kShortcuts, or its name would show a second time.
      const char* cells[] = {newMenu ? shortcut.menu : "", shortcut.command, shortcut.keys};
      for (int column = 0; column < 3; ++column) {
        table->cellAt(row + 1, column).firstCursorPosition().insertText(QString::fromUtf8(cells[column]), plain_);
      }
    }
    // The table is followed by an empty block: the next part writes into it.
    cursor_.movePosition(QTextCursor::End);
    // Without this the next part would insert a block of its own and leave an empty line under the
    // table.
    fresh_ = true;
  }

 private:
  // Starts a new block, or takes the empty one the cursor stands in.
  void Block(const QTextBlockFormat& block, const QTextCharFormat& chars) {
    // The first part written reuses the block an empty document already has. Inserting one there
    // instead would put a blank line on top, and the text would no longer begin with the first
    // line of HelpText.
    if (fresh_) {
      // An existing block needs its formats set one by one, where insertBlock takes both at once.
      // The block's character format belongs to the still empty block, and setCharFormat governs
      // the text inserted next at the cursor.
      cursor_.setBlockFormat(block);
      cursor_.setBlockCharFormat(chars);
      cursor_.setCharFormat(chars);
      fresh_ = false;
    } else {
      cursor_.insertBlock(block, chars);
    }
  }

  // The writing position shared by the methods, so parts appear in the order of the calls.
  QTextCursor cursor_;
  bool fresh_ = true;  // the document starts with one empty block
  QTextList* list_ = nullptr;
  QTextCharFormat plain_;
  QTextCharFormat bold_;
  QTextCharFormat heading_;
  QTextBlockFormat headingBlock_;
};

// Fills an empty document with kHelpLines and then kSections. It does not clear what is there, so
// a second call on the same document would mix another copy of the text into the first.
void WriteHelp(QTextDocument* document) {
  // Writing the help is no edit the user could undo.
  document->setUndoRedoEnabled(false);
  HelpWriter writer(document);
  for (const char* line : kHelpLines) writer.Line(line);
  Part previous = Part::kHeading;
  for (const HelpPart& part : kSections) {
    switch (part.part) {
      case Part::kHeading:
        writer.Heading(part.text);
        break;
      case Part::kParagraph:
        writer.Paragraph(part.text);
        break;
      case Part::kItem:
        // Three items after a paragraph pass false, true, true and make one list of three bullets.
        // A heading after them ends the run, so the next item passes false and starts a new list.
        writer.Item(part.text, previous == Part::kItem);
        break;
      case Part::kShortcutTable:
        writer.ShortcutTable();
        break;
    }
    // Updated after the switch, because the item case asks about the part before the current one.
    previous = part.part;
  }
  // Turned on again so that notes typed into the window can be undone. Switching it off also
  // emptied the undo history, so undoing goes back no further than the text as written here.
  document->setUndoRedoEnabled(true);
}

}  // namespace

// Builds the text from kHelpLines at each call and needs no window. The breaks go only between
// entries: 25 lines give 24 breaks and none at the end.
QString HelpText() {
  QStringList lines;
  // kHelpLines has to stay plain ASCII: this reads the strings as Latin-1 while HelpWriter::Line
  // reads them as UTF-8, and only for ASCII do the two agree.
  for (const char* line : kHelpLines) lines << QString::fromLatin1(line);
  return lines.join(QLatin1Char('\n'));
}

// A view of the constant array, not a copy; it stays valid for the whole run.
std::span<const HelpShortcut> HelpShortcuts() { return kShortcuts; }

// Works with the constant outer size, because the real frame of a window is not known before it
// has been shown. A main frame of 1000 x 700 at (100, 50) gives (1000 - 648) / 2 + 100 = 276 and
// (700 - 547) / 2 + 50 = 126. One of 400 x 300 at (0, 0) gives -124 and -123, both raised to 0.
QPoint HelpWindowFirstPosition(const QRect& mainFrame) {
  const int left = (mainFrame.width() - kHelpOuterWidth) / 2 + mainFrame.left();
  const int top = (mainFrame.height() - kHelpOuterHeight) / 2 + mainFrame.top();
  return {std::max(left, 0), std::max(top, 0)};
}

// Qt::Window makes this a window of its own although it has a parent; the parent still deletes it
// and is what setVisible centres it on.
TForm2::TForm2(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Help for Tessaline"));
  setFont(EditorFont());  // a window does not take its owner's font
  // The help window never keeps the program running once the main window
  // has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  // This is the size without the frame. The outer constants used for centring, 648 x 547, allow 8
  // pixels across and 27 down for the frame, so the two pairs have to be changed together.
  resize(kHelpClientWidth, kHelpClientHeight);
  setMinimumSize(200, 120);  // small enough for any screen, still a window to read in

  // A child of this window and deleted with it, so Memo1 needs no delete.
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setAcceptRichText(false);  // notes pasted in arrive as plain text
  Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
  // Paths and long names break anywhere rather than reach past the edge.
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  WriteHelp(Memo1->document());
  Memo1->moveCursor(QTextCursor::Start);  // the window opens on the first line

  auto* layout = new QVBoxLayout(this);
  // Without margins the text area covers the whole client area, and the layout keeps it so at each
  // resize.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
}

// show() and hide() both come through this virtual method, which makes it the place to catch the
// first showing. The move comes before the base call, so the window does not appear elsewhere and
// then jump.
void TForm2::setVisible(bool visible) {
  // Hiding a window that was not yet shown does not use up the placement, and later showings leave
  // the window where the user moved it.
  if (visible && !placed_) {
    placed_ = true;
    // The main window's frame is read now rather than in the constructor, so the centring uses its
    // place at the moment of showing. For a window, move() sets the outer corner, which matches
    // the outer size used in the calculation. Without a main window the position is left to the
    // system.
    if (QWidget* main = parentWidget()) move(HelpWindowFirstPosition(main->frameGeometry()));
  }
  QWidget::setVisible(visible);
}

}  // namespace tessaline
