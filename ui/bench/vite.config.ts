import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The benchmark pages are built like the app (production React, Mantine styles) but apart from it,
// so nothing of the bench reaches the shipped bundle. The runner chooses the output folder.
export default defineConfig({
  root: fileURLToPath(new URL('./resource_table', import.meta.url)),
  base: './',
  plugins: [react()],
  logLevel: 'warn',
  build: {
    emptyOutDir: true,
    sourcemap: false,
    reportCompressedSize: false,
    chunkSizeWarningLimit: 4096,
  },
});
