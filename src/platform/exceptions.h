#pragma once
// The engine's failures. Every model error is an EdxException carrying a
// user-visible (UTF-16) message, normally a resource string.

#include <stdexcept>
#include <string>

namespace tabulora {

class EdxException : public std::runtime_error {
public:
  explicit EdxException(std::u16string message);
  const std::u16string& Message() const { return FMessage; }

private:
  std::u16string FMessage;
};

// Rule violations of the book and its sheets, and file errors.
class ESpreadSheetError : public EdxException {
public:
  using EdxException::EdxException;
};

class EStyleError : public EdxException {
public:
  using EdxException::EdxException;
};

class ECalculationError : public EdxException {
public:
  using EdxException::EdxException;
};

// Failures while writing an .xls file.
class EcxExcelDataWriter : public EdxException {
public:
  using EdxException::EdxException;
};

} // namespace tabulora
