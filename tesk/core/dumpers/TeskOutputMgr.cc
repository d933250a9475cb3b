#include "tesk/core/dumpers/TeskOutputMgr.h"

#include <libxml/xmlversion.h>
#include <libxml/xmlwriter.h>

#include <cstdio>
#include <cstring>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

struct TeskOutputMgr_TAG {
  KorvuEnv_ptr env;
  int format;
  StreamMgr_ptr streams;
  xmlTextWriterPtr writer;
  char* file_name;
};

namespace {

bool is_xml(int format) {
  switch (format) {
    case TESK_OUTPUT_FORMAT_TEXT:
      return false;
    case TESK_OUTPUT_FORMAT_XML:
    case TESK_OUTPUT_FORMAT_XML_NO_TEXT:
      return true;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

bool has_file(const TeskOutputMgr_ptr self) {
  return self->file_name != nullptr && strcmp(self->file_name, "-") != 0;
}

const xmlChar* x(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

// Ends the document, flushes and closes the destination; false when some of
// the document did not reach the file (a full disk, an I/O error).
bool finish(TeskOutputMgr_ptr self) {
  if (self->writer != nullptr) {
    xmlTextWriterEndDocument(self->writer);
    xmlFreeTextWriter(self->writer);
    self->writer = nullptr;
  }
  StreamMgr_flush_streams(self->streams);
  if (!has_file(self)) return true;
  FILE* file = StreamMgr_get_output_stream(self->streams);
  if (file == stdout) return true;  // already closed by an earlier end
  const bool written = ferror(file) == 0;
  // Back to the standard output: this closes the destination file.
  StreamMgr_set_output_stream(self->streams, stdout);
  return written;
}

}  // namespace

TeskOutputMgr_ptr TeskOutputMgr_create(KorvuEnv_ptr env, int format) {
  TeskOutputMgr_ptr self = new TeskOutputMgr_TAG();
  self->env = env;
  self->format = format;
  self->streams = StreamMgr_create();
  self->writer = nullptr;
  self->file_name = nullptr;
  return self;
}

void TeskOutputMgr_destroy(TeskOutputMgr_ptr self) {
  // A run cut short by an error leaves the document open. It is not ended
  // here, so that no reader takes an element the failed check opened (an
  // empty "CheckResult") for a result; and a named file is removed, since
  // what it holds is neither a document nor a result. On the standard
  // output the writer's text is flushed as it stands.
  const bool unfinished = self->writer != nullptr;
  if (unfinished) {
    xmlFreeTextWriter(self->writer);
    self->writer = nullptr;
  }
  StreamMgr_destroy(self->streams);
  if (unfinished && has_file(self)) remove(self->file_name);
  FREE(self->file_name);
  delete self;
}

void TeskOutputMgr_set_output_filename(TeskOutputMgr_ptr self, const char* name) {
  FREE(self->file_name);
  self->file_name = util_strsav(name);
}

void TeskOutputMgr_begin(TeskOutputMgr_ptr self) {
  if (!is_xml(self->format)) return;
  if (has_file(self)) {
    FILE* file = fopen(self->file_name, "w");
    if (file == nullptr) {
      StreamMgr_print_error(node_env_streams(self->env), "Unable to create file %s\n",
                            self->file_name);
      ErrorMgr_korvu_exit(node_env_error_mgr(self->env), 1);
    }
    StreamMgr_set_output_stream(self->streams, file);
  }
  xmlCheckVersion(20900);
  self->writer = xmlNewTextWriter(
      crr_xmlOutputBuffer_create_from_FILE(StreamMgr_get_output_stream(self->streams), nullptr));
  xmlTextWriterSetIndent(self->writer, 1);
  xmlTextWriterStartDocument(self->writer, nullptr, "UTF-8", nullptr);
  xmlTextWriterStartElementNS(self->writer, x("ns"), x("TeskOutput"), x(TESK_OUTPUT_NAMESPACE));
  xmlTextWriterWriteAttribute(self->writer, x("xmlns:xsi"),
                              x("http://www.w3.org/2001/XMLSchema-instance"));
  xmlTextWriterWriteAttribute(self->writer, x("xsi:schemaLocation"), x("TeskOutput.xsd"));
}

void TeskOutputMgr_end(TeskOutputMgr_ptr self) {
  if (!is_xml(self->format)) return;
  if (finish(self)) return;
  StreamMgr_print_error(node_env_streams(self->env), "Error: file %s cannot be written\n",
                        self->file_name);
  ErrorMgr_korvu_exit(node_env_error_mgr(self->env), 1);
}

int TeskOutputMgr_get_format(const TeskOutputMgr_ptr self) {
  return self->format;
}

bool TeskOutputMgr_writes_document(const TeskOutputMgr_ptr self) {
  return is_xml(self->format);
}

bool TeskOutputMgr_writes_text(const TeskOutputMgr_ptr self) {
  return self->format != TESK_OUTPUT_FORMAT_XML_NO_TEXT;
}

KorvuEnv_ptr TeskOutputMgr_get_env(const TeskOutputMgr_ptr self) {
  return self->env;
}

StreamMgr_ptr TeskOutputMgr_get_stream_mgr(const TeskOutputMgr_ptr self) {
  return self->streams;
}

_xmlTextWriter* TeskOutputMgr_get_xml_writer(const TeskOutputMgr_ptr self) {
  return self->writer;
}

FILE* TeskOutputMgr_get_output_stream(const TeskOutputMgr_ptr self) {
  return StreamMgr_get_output_stream(self->streams);
}

_xmlOutputBuffer* crr_xmlOutputBuffer_create_from_FILE(FILE* file,
                                                       _xmlCharEncodingHandler* encoder) {
  xmlRegisterDefaultOutputCallbacks();
  if (file == nullptr) return nullptr;
  return xmlOutputBufferCreateIO(crr_xmlFileWrite, nullptr, file, encoder);
}

int crr_xmlFileWrite(void* file, const char* bytes, int len) {
  return fwrite(bytes, static_cast<size_t>(len), 1, static_cast<FILE*>(file)) == 1 ? len : 0;
}
