#pragma once

// Files and folders. Paths are this machine's own (see CheminNatif) unless said
// otherwise.
//
// Error rule: nothing here raises but std::bad_alloc. An operation that changes
// the disk or reads a file gives back a TypeIssueFichier by value (a reading,
// one inside TypeLectureFichier): success, or the system's error code (errno
// on POSIX, the Windows error code on Windows; ErreurSysteme.h gives its text)
// and the step that failed, for the caller to report or to forgive. A question
// (DossierExiste...) answers false, or empty, when it cannot tell.
//
// The framework writes paths with backslashes. On Windows a framework path is
// the native path. On POSIX it is the native path with each '/' shown as '\':
// "/home/a" is "\home\a".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::plateforme {

// How an operation on the disk ended.
struct [[nodiscard]] TypeIssueFichier {
  int Code = 0;               // 0 on success, else the system's error code (ErreurSysteme.h)
  std::u16string_view Etape;  // in French, the step that failed: "écriture", "remplacement"...

  bool Reussie() const noexcept { return Code == 0; }
};

[[nodiscard]] char16_t SeparateurChemin();

// A path written with the framework's backslashes, in this machine's form.
[[nodiscard]] std::u16string CheminNatif(std::u16string_view ACheminWindows);

// A path of this machine in the framework's form. A backslash that a native
// name holds cannot be told from a separator afterwards.
[[nodiscard]] std::u16string CheminCadriciel(std::u16string_view ACheminNatif);

// Full-path normalisation, on paths in the framework's form, without looking
// at the disk: a relative path is taken from the current directory; "." and
// ".." levels are removed and repeated separators merged; ".." at the root
// stays there. '/' is read as a separator too, the result has backslashes and
// keeps a trailing one. Empty when the path is empty or the current directory
// cannot be read. On Windows this is the system's own normalisation (drives,
// UNC names, a drive's own current folder); on POSIX a path not starting with
// a separator is relative (a drive letter means nothing: "C:\a" is relative).
[[nodiscard]] std::u16string CheminComplet(std::u16string_view AChemin);

// True when a directory exists at the path, following symbolic links.
[[nodiscard]] bool DossierExiste(std::u16string_view AChemin);

// True when something other than a directory exists at the path, following
// symbolic links.
[[nodiscard]] bool FichierExiste(std::u16string_view AChemin);

// True when a file or a directory exists at the path, following symbolic links.
[[nodiscard]] bool CheminExiste(std::u16string_view AChemin);

// True when the file system takes paths of 260 characters or more as they are,
// without the extended-length prefix "\\?\": on Windows, the machine's
// setting LongPathsEnabled is 1; always on POSIX.
[[nodiscard]] bool CheminsLongsActives();

// Creates one folder, whose parent must exist. A directory that appears at the
// path in the meantime counts as created.
TypeIssueFichier CreerDossier(std::u16string_view AChemin);

// Creates the folder and every missing parent, as "mkdir -p" does: each level
// is made inside the one before it, held open, so that no length limit of whole
// paths applies; a parent made here is always usable by its owner (writable and
// searchable), whatever the process's umask. Succeeds when the folder exists at
// the end; otherwise the error is that of the level that stopped it.
TypeIssueFichier CreerDossierEtParents(std::u16string_view AChemin);

// Renames the file at AAncien to ANouveau, replacing a file already there.
TypeIssueFichier RenommerFichier(std::u16string_view AAncien, std::u16string_view ANouveau);

// Replaces the file at AChemin by AContenu so that a reader, a crash or a full
// disk finds either the old file or the new one whole, never a mixture: the
// bytes go to a temporary file in the same folder, which is flushed to disk and
// then renamed over AChemin; the folder is flushed last (not reported when it
// fails: the new file is already the one every reader sees). A file that was
// there keeps its permissions; a new one gets ADroitsNouveau less the process's
// umask (on Windows the new file takes its folder's access rules and
// ADroitsNouveau is not used). The temporary file is ATemporaire when given,
// for a caller whose lock keeps other writers away (a file left there by a
// writer that died is replaced); otherwise a new name beside AChemin, so that writers that do not
// lock never share one, holding the writer's process number: the files that
// writers of AChemin killed before their rename left behind are removed then.
// On failure the temporary file is removed and the old file is as it was.
TypeIssueFichier EcrireFichierAtomique(std::u16string_view AChemin, std::string_view AContenu,
                                       std::uint32_t ADroitsNouveau = 0666,
                                       std::u16string_view ATemporaire = {});

// Deletes the file at the path (ENOENT, ERROR_FILE_NOT_FOUND, when there is
// none). A folder is never deleted.
TypeIssueFichier SupprimerFichier(std::u16string_view AChemin);

// A whole file, read as untrusted input.
struct [[nodiscard]] TypeLectureFichier {
  TypeIssueFichier Issue;
  bool Present = false;    // a regular file is at the path (read or not)
  bool TropGrand = false;  // that file is longer than the bound, and not read
  std::string Contenu;     // its bytes, when Issue succeeded
};

// Reads the regular file at AChemin, never waiting on what is not one (a FIFO,
// a device) and never holding more than ATailleMax bytes. A missing file, or a
// missing folder on the path, reads as absent, which is a success. Anything but
// a regular file is refused (EISDIR for a folder, EINVAL otherwise), as is a
// file longer than ATailleMax (EFBIG).
TypeLectureFichier LireFichier(std::u16string_view AChemin, std::size_t ATailleMax);

}  // namespace kv::plateforme
