// Device buffers of the OpenCL back end: read-write buffers in the context of the
// host's queue, owned by whoever creates them. Every failure is logged, noted for the render's
// final status (DeviceFailures.h), and the caller goes on.
#pragma once

#include <cstddef>

#include "OpenCl.h"

// A new buffer of `bytes` in the queue's context, holding a copy of hostData when given (copied at
// creation: nothing is enqueued); null on failure.
cl_mem allocOpenClBuffer(cl_command_queue queue, size_t bytes, const void* hostData);

// Releases the buffer; OpenCL keeps it until the commands queued with it have run.
void releaseOpenClBuffer(cl_mem buffer);

// Copies hostData to the start of the buffer; returns once the copy is complete, so the caller
// may reuse hostData at once.
void writeOpenClBuffer(cl_command_queue queue, cl_mem buffer, size_t bytes, const void* hostData);
