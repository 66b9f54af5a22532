// A page may use its own files and the shared folders, never the files of another page: when two
// pages need the same thing it moves to api/, scope/ or components/.
import { readdirSync } from 'node:fs';
import { dirname, relative, resolve, sep } from 'node:path';

const PAGE_FILE = /_page\.tsx?$/;

function hasPageFile(folder) {
  try {
    return readdirSync(folder).some((name) => PAGE_FILE.test(name));
  } catch {
    return false;
  }
}

/**
 * The page folder a file under src/pages belongs to: the first folder below pages/ that holds a
 * "<name>_page.tsx" (pages/accounts/, pages/campaigns/sp_workbench/, ...); null above any page.
 */
export function pageFolderOf(file, pagesRoot) {
  const parts = relative(pagesRoot, file).split(sep);
  if (parts[0] === '..' || parts.length < 2) return null;
  let folder = pagesRoot;
  for (const part of parts.slice(0, -1)) {
    folder = resolve(folder, part);
    if (hasPageFile(folder)) return folder;
  }
  return null;
}

function inside(folder, target) {
  const rel = relative(folder, target);
  return rel === '' || (!rel.startsWith('..') && !rel.startsWith(sep));
}

export const noSiblingPageImports = {
  meta: {
    type: 'problem',
    docs: { description: 'A page imports no file of another page.' },
    messages: {
      sibling:
        'Pages may not import another page ({{target}}); move what both need to api/, scope/ or components/.',
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const pagesRoot = resolve(context.cwd, 'src', 'pages');
    if (!inside(pagesRoot, file)) return {};
    const own = pageFolderOf(file, pagesRoot);
    const check = (node, source) => {
      if (typeof source !== 'string' || !source.startsWith('.')) return;
      const target = resolve(dirname(file), source);
      if (!inside(pagesRoot, target)) return;
      if (own !== null && inside(own, target)) return;
      context.report({ node, messageId: 'sibling', data: { target: relative(pagesRoot, target) } });
    };
    return {
      ImportDeclaration: (node) => check(node, node.source.value),
      ExportNamedDeclaration: (node) => node.source && check(node, node.source.value),
      ExportAllDeclaration: (node) => check(node, node.source.value),
      ImportExpression: (node) => node.source.type === 'Literal' && check(node, node.source.value),
    };
  },
};

export default { rules: { 'no-sibling-page-imports': noSiblingPageImports } };

