// Path, word-list and whole-file helpers shared by all parts of the menu, and the line
// reader of the keyword files.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The platform's directory separator ('/' on Linux, '\' on Windows).
QChar dirSeparator();

// Makes the process take file names, command-line arguments and environment values as 8-bit
// text, one character per byte, exactly as the keyword files are read and written (Latin-1).
// Bytes then travel unchanged: what a keyword file holds is what the file system and a
// started program get, and a name read from the file system or chosen in a dialog is
// written back as the bytes of that name, whatever encoding (UTF-8, Latin-1) they are in.
// Called once by every program of the menu before it reads its arguments.
void useEightBitNames();

// TEXT in the menu's 8-bit form: every character beyond Latin-1 (which no byte of a file
// holds, such as one typed or pasted: "東") becomes the bytes of its UTF-8 form, one
// character per byte; the other characters stay as they are (each stands for one byte, as
// the menu shows 8-bit text). Written byte for byte, the text then holds what was typed, the
// characters beyond Latin-1 in UTF-8, never a '?' in their place.
QString eightBitForm(const QString& text);

// File name after the last '/' or '\', without surrounding white space; with NOEXTENSION the
// extension is dropped first (stripExtension).
QString stripPath(const QString& path, bool noExtension = false);

// Splits PATH at the first '.' after its last '/' or '\' (or anywhere when it has none):
// returns the text before it and puts the text after it into EXTENSION, both without
// surrounding white space. Without such a '.', returns PATH stripped and an empty extension.
QString stripExtension(const QString& path, QString* extension = nullptr);

// Text before the last '/' or '\' (without it); empty when PATH has no separator.
QString pathDir(const QString& path);

// Replaces LIST by the columns of a line of quoted columns: split at every run of a double
// quote, white space and a double quote; a part framed by '#' (at least two characters)
// loses the frame; every double quote is removed. Empty parts stay.
void splitQuoted(const QString& text, QStringList& list);

// Words of TEXT split at runs of white space (empty words dropped), or splitQuoted when the
// text holds a double quote.
void splitWords(const QString& text, QStringList& list);

// Copies SOURCE to TARGET byte for byte (named references expanded in both), creating the
// target's directory (one level) when missing. Returns false on success and true on failure
// ("Could not read file ", "Could not write into file "); a failed copy leaves an existing
// target as it was.
bool copyFile(const QString& source, const QString& target);

// Writes BYTES as the whole content of the file PATH (named references already expanded),
// all or nothing: every byte is written and synced into a temporary file that then replaces
// the file (keeping its permissions), or the file is rewritten in place when its folder
// takes no new file; a full disk, a file-size limit or an unwritable file leave the file as
// it was. False on failure; shows nothing; REASON (optional) then gets the system's reason in
// words. Every file that the menu writes goes through here.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Whether writeWholeFile could write PATH (named references already expanded): an existing
// file must be writable, a new one needs a writable folder. Shows nothing; REASON (optional)
// gets the system's reason in words when it could not.
bool canWriteWholeFile(const QString& path, QString* reason = nullptr);

// Whole file (named references expanded) as 8-bit text up to its first zero byte; empty
// with "Could not read file " when it cannot be read.
QString readFile(const QString& name);

// PATH with the first occurrence of the root directory replaced by "${TL}". The occurrence
// must stand at path-separator boundaries: at the start of the text or after a separator,
// and followed by a separator or the end of the text (so that a root /opt/tl never matches
// inside /opt/tl2). The root is taken without trailing separators; an empty root or a root
// that is only a separator replaces nothing. CASEINSENSITIVE compares ignoring case.
QString replaceRootByTL(const QString& path, const QString& root, bool caseInsensitive = false);

// A wildcard text contains '*', or '?', or both '[' and ']'.
bool isWildcardText(const QString& text);

// Decimal integer at the start of TEXT after leading white space (optional sign); 0 when
// there is none. OK (optional) tells whether digits were found.
int leadingInt(const QString& text, bool* ok = nullptr);

// The lines of a keyword file read as 8-bit text (Latin-1). A line ends at a line feed;
// a carriage return before it belongs to the line end. A UTF-8 byte-order mark at the
// start of the file is passed over.
class t_linestream {
public:
  explicit t_linestream(const QByteArray& bytes);
  bool atEnd() const { return pos_ >= lines_.size(); }
  // Next line, unchanged; a null string at the end.
  QString readLine();

private:
  QStringList lines_;
  int pos_ = 0;
};
