export interface BenchRow {
  id: number;
  name: string;
  state: 'enabled' | 'paused' | 'archived';
  portfolio: string | null;
  budget: number | null;
  impressions: number;
  clicks: number;
  spend: number;
  sales: number;
}

const brands = ['Acme', 'Borealis', 'Cobalt', 'Dune', 'Ember', 'Fjord', 'Granite', 'Helix'];
const products = ['Shoes', 'Kettles', 'Lamps', 'Socks', 'Tents', 'Mugs', 'Cables', 'Chairs'];
const states: BenchRow['state'][] = ['enabled', 'paused', 'archived'];

// A small deterministic generator, so every run measures the same rows.
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

/** Campaign-like rows with the mix a real list has: missing values, repeats, wide ranges. */
export function benchRows(count: number): BenchRow[] {
  const next = random(42);
  return Array.from({ length: count }, (_, index) => {
    const brand = brands[Math.floor(next() * brands.length)];
    const product = products[Math.floor(next() * products.length)];
    const impressions = Math.floor(next() * 200_000);
    const clicks = Math.floor(impressions * next() * 0.02);
    const spend = Math.round(clicks * next() * 150) / 100;
    return {
      id: index + 1,
      name: `SP ${brand} ${product} campaign ${String(index + 1).padStart(5, '0')}`,
      state: states[index % states.length],
      portfolio: next() < 0.3 ? null : `${brand} portfolio`,
      budget: next() < 0.1 ? null : Math.round(next() * 50_000) / 100,
      impressions,
      clicks,
      spend,
      sales: Math.round(spend * next() * 600) / 100,
    };
  });
}
