// The output manager of one reporting command run: the result format, the
// destination of the result document and, in the XML formats, the XML
// writer with the document's root element "TeskOutput" open.
//
// Calling order: create, set the file name, begin; write through the result
// writers; end; destroy.
#ifndef TESK_CORE_DUMPERS_TESK_OUTPUT_MGR_H
#define TESK_CORE_DUMPERS_TESK_OUTPUT_MGR_H

#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/StreamMgr.h"

struct _xmlTextWriter;
struct _xmlOutputBuffer;
struct _xmlCharEncodingHandler;

typedef struct TeskOutputMgr_TAG* TeskOutputMgr_ptr;

#define TESK_OUTPUT_MGR(x) (reinterpret_cast<TeskOutputMgr_ptr>(x))

// Result formats, as the -f option of the commands names them.
enum {
  TESK_OUTPUT_FORMAT_TEXT = 1,
  TESK_OUTPUT_FORMAT_XML = 2,
  TESK_OUTPUT_FORMAT_XML_NO_TEXT = 3,
};

// The namespace of the result document, also the schema's target namespace.
#define TESK_OUTPUT_NAMESPACE "http://localhost/tesk/TeskOutput"

TeskOutputMgr_ptr TeskOutputMgr_create(KorvuEnv_ptr env, int format);
// Frees a writer left by a missing end (without ending the document) and
// the manager's own streams, closing the destination unless it is the
// standard output. A destination file whose document was begun and not
// ended (a run cut short by an error) is removed: it holds no result.
void TeskOutputMgr_destroy(TeskOutputMgr_ptr self);

// A copy of the name; null or "-" is the standard output.
void TeskOutputMgr_set_output_filename(TeskOutputMgr_ptr self, const char* name);

// In the XML formats opens the destination (replacing the file) and starts
// the document. The text format writes nothing of its own, so a named file
// is neither created nor truncated then. A destination that cannot be
// created ends the command with status 1.
void TeskOutputMgr_begin(TeskOutputMgr_ptr self);
// Ends the document (closing every element still open), flushes and closes
// the destination. A second end writes nothing more. A destination that did
// not take the whole document (a full disk) ends the command with status 1.
void TeskOutputMgr_end(TeskOutputMgr_ptr self);

int TeskOutputMgr_get_format(const TeskOutputMgr_ptr self);
// The format writes the result document (formats 2 and 3); a format other
// than 1, 2 or 3 is invalid code.
bool TeskOutputMgr_writes_document(const TeskOutputMgr_ptr self);
// The format shows the results as text (formats 1 and 2).
bool TeskOutputMgr_writes_text(const TeskOutputMgr_ptr self);
KorvuEnv_ptr TeskOutputMgr_get_env(const TeskOutputMgr_ptr self);
// The manager's own stream manager, whose output is the destination.
StreamMgr_ptr TeskOutputMgr_get_stream_mgr(const TeskOutputMgr_ptr self);
// The XML writer between begin and end in the XML formats, else null.
_xmlTextWriter* TeskOutputMgr_get_xml_writer(const TeskOutputMgr_ptr self);
FILE* TeskOutputMgr_get_output_stream(const TeskOutputMgr_ptr self);

// An output buffer writing to the open file without ever closing it; null
// for a null file or when it cannot be allocated.
_xmlOutputBuffer* crr_xmlOutputBuffer_create_from_FILE(FILE* file,
                                                       _xmlCharEncodingHandler* encoder);
// One write of one item of len bytes: len when written, else 0.
int crr_xmlFileWrite(void* file, const char* bytes, int len);

#endif
