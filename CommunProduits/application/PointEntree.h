#pragma once

// Errors: Executer raises nothing: what escapes the application is described
// on standard error and ends the program with exit code 1; an exception that
// leaves noexcept code (a destructor) is described and ends the process at
// once with code 1. DecrireExceptionFatale raises nothing. Ownership: Executer
// owns the application it creates and destroys it. Threads: the main thread;
// the exit code is a plain static, set by the reporters on that thread.

#include <exception>
#include <memory>

#include "application/ApplicationKorvel.h"
#include "objets/ClasseNonInstanciable.h"

namespace kv {

// The body of a program and its exit code.
class TPointEntree : public TClasseNonInstanciable {
 public:
  using TypeCreationApplication = std::unique_ptr<TApplicationKorvel> (*)();

  // Creates the application, executes it when there is one and destroys it in
  // every case. An exception that escapes the constructor, Execute or the
  // destructor reaches the last-chance handler, which describes it on standard
  // error; the program then ends with exit code 1. Returns the exit code.
  static int Executer(TypeCreationApplication ACreerApplication);

  static void DefinirCodeSortie(int ACode) { FCodeSortie = ACode; }
  static int CodeSortie() { return FCodeSortie; }

  // The last-chance handler's description of an exception.
  static void DecrireExceptionFatale(const std::exception_ptr& AException) noexcept;

 private:
  static inline int FCodeSortie = 0;
};

}  // namespace kv
