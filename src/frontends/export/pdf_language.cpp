/*
 * Reads a finished PDF from memory, sets the language in its catalogue and writes it anew to
 * memory.
 */
#include "frontends/export/pdf_language.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

namespace qz::frontends {

std::string WithLanguage(const std::string& pdf, const char* language) {
  QPDF document;
  document.processMemoryFile("handout.pdf", pdf.data(), pdf.size());
  document.getRoot().replaceKey("/Lang", QPDFObjectHandle::newString(language));
  QPDFWriter writer(document);
  writer.setOutputMemory();
  // The ID is computed from the content, so the same document gets the same ID.
  writer.setDeterministicID(true);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(out->getBuffer()), out->getSize()};
}

}  // namespace qz::frontends
