"""Small weighted least squares with equality constraints, for the generator's smooth fits.

A problem is a list of terms (weight, {unknown: coefficient}, constant), whose cost is the sum of
weight * (coefficients . x + constant) ** 2, and a list of constraints ({unknown: coefficient},
value) that hold exactly. The unknowns are any hashable keys; the systems are a few dozen
unknowns, solved directly (Lagrange multipliers, then the model's Gaussian elimination).
"""

from model import solve


def least_squares(unknowns, terms, constraints):
    """{unknown: value} of least cost that meets the constraints."""
    index = {key: i for i, key in enumerate(unknowns)}
    n = len(unknowns) + len(constraints)
    matrix = [[0.0] * n for _ in range(n)]
    right = [0.0] * n
    for weight, coefficients, constant in terms:
        rows = [(index[key], c) for key, c in coefficients.items()]
        for a, ca in rows:
            right[a] -= 2 * weight * ca * constant
            for b, cb in rows:
                matrix[a][b] += 2 * weight * ca * cb
    for m, (coefficients, value) in enumerate(constraints):
        row = len(unknowns) + m
        for key, c in coefficients.items():
            matrix[row][index[key]] = matrix[index[key]][row] = c
        right[row] = value
    solution = solve(matrix, right)
    return {key: solution[i] for key, i in index.items()}


def residual(coefficients, constant, x):
    return sum(c * x[key] for key, c in coefficients.items()) + constant
