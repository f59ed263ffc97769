// The library's PCX loader on arbitrary bytes, without load_fitted's checks.
// Its findings are the kind of file the checks refuse.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct memory_file {
   // The bytes are borrowed from the caller of the harness and are not copied; pos is the next one
   // to hand out and stays within 0..size.
   const uint8_t *data;
   size_t size, pos;
};

int mem_fclose(void *)
{
   return 0;
}
int mem_getc(void *u)
{
   memory_file *m = static_cast<memory_file *>(u);
   return m->pos < m->size ? m->data[m->pos++] : EOF;
}
int mem_ungetc(int, void *)
{
   return EOF;
}
long mem_fread(void *, long, void *)
{
   return 0;
}
int mem_putc(int, void *)
{
   return EOF;
}
long mem_fwrite(const void *, long, void *)
{
   return 0;
}
int mem_fseek(void *, int)
{
   return -1;
}
int mem_feof(void *u)
{
   memory_file *m = static_cast<memory_file *>(u);
   // True as soon as the last byte has been handed out, not after a read has failed; an empty
   // input is at its end from the start.
   return m->pos >= m->size;
}
int mem_ferror(void *)
{
   return 0;
}
// Filled in by position, so the order must stay that of PACKFILE_VTABLE. Only mem_getc delivers
// data.
const PACKFILE_VTABLE vtable = {mem_fclose, mem_getc,  mem_ungetc, mem_fread, mem_putc,
                                mem_fwrite, mem_fseek, mem_feof,   mem_ferror};

}   // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
      std::abort();
   set_color_depth(16);
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   // Lives on the stack while f points to it, so f has to be closed before this function returns.
   memory_file m = {data, size, 0};
   PACKFILE *f = pack_fopen_vtable(&vtable, &m);
   PALETTE pal;
   BITMAP *b = load_pcx_pf(f, pal);
   pack_fclose(f);
   if (b)
      destroy_bitmap(b);
   return 0;
}
