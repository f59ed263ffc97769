// Linked before every test program built for WebAssembly (tests/CMakeLists.txt,
// tubefx_node_program), for Node.js:
// - the program's getenv sees the environment of the Node.js process, as a
//   native program's sees its own (TUBEFX_SEED, TUBEFX_SIMD,
//   TUBEFX_EXHAUSTIVE and the rest), where Emscripten would give it only a
//   few names of its own making; copied before main's constructors read it;
// - the module's .wasm file, beside the .js one, is read from the disk:
//   Emscripten 3.1.6 would fetch() it wherever fetch exists, and Node.js 18
//   and later have a fetch that takes no file names.
var Module = typeof Module != 'undefined' ? Module : {};
if (typeof process == 'object' && typeof require == 'function') {
   Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
   Module['preRun'] = (Module['preRun'] || []).concat(function () {
      for (var name in process.env)
         ENV[name] = process.env[name];
   });
}
